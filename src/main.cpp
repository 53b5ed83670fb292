#include "BuildInfo.h"
#include "app/Application.h"
#include "brivane/logger/MetaInformationProvider.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

#include <cstdio>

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

    // Two copies would write the same log files and fight over the hot key.
    platform::SingleInstance instance;
    if (instance.tryAcquire() == platform::SingleInstance::Result::alreadyRunning) {
        std::fprintf(stderr, "%s\n", instance.alreadyRunningMessage().toUtf8().constData());
        return 1;
    }

    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &application,
                     [] { QApplication::quit(); });

    app::Application brivane;
    brivane.start();
    // Lines still queued at exit reach the log files through the logger's own shutdown.
    return QApplication::exec();
}
