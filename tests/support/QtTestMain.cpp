// Test entry point for everything that needs a QApplication (widgets, timers, network, coroutines).
#include <QApplication>
#include <gtest/gtest.h>

// Qt's plugins and fontconfig keep allocations until exit; they are not our leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The name and identity the program declares in main(); the OS adapters name their files, keyring
    // and messages after them.
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    QApplication::setDesktopFileName(QStringLiteral("app.brivane.Brivane"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
