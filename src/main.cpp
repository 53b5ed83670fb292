#include "BuildInfo.h"
#include "app/Application.h"
#include "app/InstanceGate.h"
#include "brivane/logger/MetaInformationProvider.h"
#include "platform/DesktopNotifier.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

using namespace brivane;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivane"));
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    // The keyring service, autostart entry and lock take this identity: one spelling of it.
    QApplication::setDesktopFileName(QString::fromLatin1(build::kIdentifier));
    // A tray program: closing its last window does not end it; only "Quit" does.
    QApplication::setQuitOnLastWindowClosed(false);
    logger::MetaInformationProvider::setProgramFacts({{"CFBundleIdentifier", build::kIdentifier},
                                                      {"DTCompiler", build::kCompiler},
                                                      {"CFBundleShortVersionString", build::kVersion},
                                                      {"CFBundleVersion", build::kBuildNumber}});

    // One copy per user and data folder; a later one says why it stops, also when the lock is unusable.
    platform::SingleInstance instance;
    {
        platform::DesktopNotifier notifier;
        if (!app::InstanceGate(instance, notifier).admit()) {
            return 1;
        }
    }

    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &application,
                     [] { QApplication::quit(); });

    app::Application brivane;
    brivane.start();
    // Lines still queued at exit reach the log files through the logger's own shutdown.
    return QApplication::exec();
}
