// GoogleTest main for the program's tests: one QApplication for the run,
// on the offscreen platform.
#include "app/MainBlock.h"
#include "app/Resources.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    tcr::TApplication app(argc, argv);
    tcr::InitAppResources();
    tcr::InitialiseApplication(app);
    return RUN_ALL_TESTS();
}
