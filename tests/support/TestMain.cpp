#include "TempHome.h"

#include <QApplication>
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The application object reads the environment once: give it a home before it exists.
    testing_support::currentHome();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veltrosa");
    QApplication::setApplicationName("Quirelo");
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::FreshHome);
    return RUN_ALL_TESTS();
}
