// GoogleTest main for every Qt test program: one application object for the
// whole run, on Qt's offscreen platform unless QT_QPA_PLATFORM names another,
// so pixels do not depend on the desktop the suite runs on.
#include "tests/support/QtTestApp.h"

#include <QStyleFactory>

#include <gtest/gtest.h>

namespace tcr::test {

ApplicationFactoryFn& ApplicationFactory()
{
    static ApplicationFactoryFn factory;
    return factory;
}

} // namespace tcr::test

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (const auto& factory = tcr::test::ApplicationFactory()) {
        app = factory(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    return RUN_ALL_TESTS();
}
