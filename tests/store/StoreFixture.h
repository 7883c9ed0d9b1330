#pragma once
// A temporary saver root for each test, and the text a refused sequence name is reported with.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zanto::test {

class StoreFixture : public ::testing::Test {
protected:
    QString Root() const { return root.Path(); }

    TempFolder root;
    const QString BadName = QStringLiteral("This name cannot be used for a sequence");
};

} // namespace zanto::test
