// The one application object of a Qt test program. Every Qt test program
// links the shared main (QtTestMain.cpp), which creates it before the tests
// run: a plain QApplication with the Fusion style, unless the program
// installs its own factory (the program's tests use the program's
// application class and start-up) from a static initialiser.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

namespace tcr::test {

using ApplicationFactoryFn = std::function<std::unique_ptr<QApplication>(int& argc, char** argv)>;

// The factory the shared main calls; empty means the plain application.
ApplicationFactoryFn& ApplicationFactory();

} // namespace tcr::test
