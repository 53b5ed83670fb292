#include "app/ApplicationEventsBridge.h"
#include "brivane/logger/ConsoleLogger.h"
#include "brivane/logger/FileLogger.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "platform/AppPaths.h"
#include "platform/QSettingsStore.h"
#include "platform/UserDefaults.h"

#include <QApplication>

using namespace brivane;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivane"));
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    QApplication::setQuitOnLastWindowClosed(false);

    logger::FileLoggerManager::setSharedEnvironment(
        {std::make_shared<platform::QSettingsStore>(platform::UserDefaults::filePath()),
         platform::AppPaths::documentsDirectory().toStdString(), logger::LogClock::system()});
    auto& hub = logger::LogManager::shared();
    app::ApplicationEventsBridge events;
    app::ApplicationEventsBridge::postWillFinishLaunching();

    auto fileLogger = std::make_shared<logger::FileLogger>();
    auto consoleLogger = std::make_shared<logger::ConsoleLogger>();
    const std::vector levels{logger::Level::error, logger::Level::info, logger::Level::debug};
    consoleLogger->setLevels(levels);
    fileLogger->setLevels(levels);
    hub.add(fileLogger);
    hub.add(consoleLogger);

    app::ApplicationEventsBridge::postDidFinishLaunching();
    logger::log("Brivane started", logger::Level::info);

    // Everything queued reaches the files before the process ends.
    hub.flush();
    return 0;
}
