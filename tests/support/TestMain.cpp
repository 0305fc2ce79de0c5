#include "TempHome.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

namespace {

std::unique_ptr<TempHome> home;

// Every test gets a home of its own, also when several run in one process.
class FreshHome : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { home = std::make_unique<TempHome>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { home.reset(); }
};

} // namespace

TempHome& currentHome() {
    if (!home) home = std::make_unique<TempHome>();
    return *home;
}

} // namespace testing_support

// The sanitizers read these defaults when a test program starts (the environment can still override
// them): fatal on the first report, with the suppressions of the libraries below Qt, never ours.
// Outside a sanitizer build nothing calls them.
extern "C" {
// The leak check's tracer crashes at exit, now and then, reading the dynamic thread storage of the
// libraries Qt's plugins load (a fault of this sanitizer runtime with this C library): it leaves that
// storage alone, and still looks at every other root.
const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0";
}
const char* __lsan_default_options() {
    return "suppressions=" QUIRELO_SANITIZER_FOLDER "/lsan.supp:print_suppressions=0";
}
const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:suppressions=" QUIRELO_SANITIZER_FOLDER "/ubsan.supp";
}
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Printed text is compared with golden files: only the faces of the packages the setup installs
    // may lay it out, whatever else the machine has. Fontconfig reads this once, at its start.
    qputenv("FONTCONFIG_FILE", QUIRELO_TEST_FONTS);
    ::testing::InitGoogleTest(&argc, argv);
    // The application object reads the environment once: give it a home before it exists.
    testing_support::currentHome();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veltrosa");
    QApplication::setApplicationName("Quirelo");
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::FreshHome);
    const int result = RUN_ALL_TESTS();
    // Pool threads still winding down while the leak check stops the world can crash it.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
