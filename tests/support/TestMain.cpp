// Test main: a picture decoder when started as one; otherwise a Qt application object (offscreen
// unless told otherwise), then GoogleTest. Listing the tests (as ctest does before it runs them)
// needs no application.
#include "PictureChild.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Pictures picked in a test are decoded by this program started again.
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
