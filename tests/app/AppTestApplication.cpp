// The program's tests run under the program's own application object, with
// its resources and the start-up that main() gives it.
#include "app/MainBlock.h"
#include "app/Resources.h"
#include "tests/support/QtTestApp.h"

namespace {

const bool registered = [] {
    tcr::test::ApplicationFactory() = [](int& argc, char** argv) -> std::unique_ptr<QApplication> {
        auto app = std::make_unique<tcr::TApplication>(argc, argv);
        tcr::InitAppResources();
        tcr::InitialiseApplication(*app);
        return app;
    };
    return true;
}();

} // namespace
