#pragma once
// A temporary saver root for each test: SaverRoot points at it while the test runs, and the
// catalogue text for a refused sequence name is set so its error can be recognised.
#include "TestSupport.h"
#include "WizGlobals.h"

#include <gtest/gtest.h>

namespace zanto::test {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = SaverRoot;
        savedBadName_ = MsgBadSeqName;
        SaverRoot = root.Path();
        MsgBadSeqName = QStringLiteral("This name cannot be used for a sequence");
    }
    void TearDown() override {
        SaverRoot = savedRoot_;
        MsgBadSeqName = savedBadName_;
    }

    TempFolder root;

private:
    QString savedRoot_;
    QString savedBadName_;
};

} // namespace zanto::test
