/*
 * Decides whether QSettings may use a settings path directly and, when it may not, points it at a
 * private copy for the rest of the run. All run-wide state sits in one mutex-guarded record: the
 * paths already reported and the copy that serves each unsafe path. usablePath() checks that
 * cache, then checks the path, reports it the first time, reads the original content and writes a
 * copy into a temporary folder. keepPrivate() sets the mode of a plain file through a descriptor
 * opened without following links.
 */
#include "platform/SettingsFile.h"

#include "brivane/logger/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane::platform {

namespace {

// Lives for the whole process; nothing is ever taken out of reported or copies, so a path once
// redirected stays redirected.
struct RunState {
    std::mutex mutex;
    QSet<QString> reported;
    std::map<QString, QString> copies; // unsafe path -> private copy
    std::unique_ptr<QTemporaryDir> folder;
};

RunState& state() {
    static RunState instance;
    return instance;
}

bool isLink(const QString& path) {
    struct stat found {};
    return ::lstat(QFile::encodeName(path).constData(), &found) == 0 && S_ISLNK(found.st_mode);
}

// What `path` holds when it leads to a plain file; nothing for a FIFO or a device (reading one
// could block start-up for good).
QByteArray plainContent(const QString& path) {
    struct stat target {};
    // stat follows a link, so this checks the link's target; a link to a FIFO yields empty
    // content.
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISREG(target.st_mode)) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool SettingsFile::isUnsafe(const QString& path) {
    if (isLink(QFileInfo(path).path())) {
        return true;
    }
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0) {
        return false; // not there yet: QSettings makes a plain file
    }
    // An existing directory, FIFO, device or symbolic link all count as unsafe.
    return !S_ISREG(found.st_mode);
}

QString SettingsFile::unsafeText(const QString& path) {
    const QString folder = QFileInfo(path).path();
    QString what;
    if (isLink(folder)) {
        what = QStringLiteral("The settings folder %1 is a symbolic link").arg(folder);
    } else if (isLink(path)) {
        what = QStringLiteral("The settings file %1 is a symbolic link").arg(path);
    } else {
        what = QStringLiteral("The settings file %1 is not a plain file").arg(path);
    }
    return what + QStringLiteral("; it is left alone: settings are read from it, and changes last only until "
                                 "%1 quits.")
                      .arg(QCoreApplication::applicationName());
}

bool SettingsFile::markReported(const QString& path) {
    RunState& run = state();
    const std::lock_guard lock(run.mutex);
    if (run.reported.contains(path)) {
        return false;
    }
    run.reported.insert(path);
    return true;
}

QString SettingsFile::usablePath(const QString& path) {
    RunState& run = state();
    {
        const std::lock_guard lock(run.mutex);
        if (const auto copy = run.copies.find(path); copy != run.copies.end()) {
            return copy->second; // once unsafe, the copy serves the whole run
        }
    }
    if (!isUnsafe(path)) {
        return path;
    }
    // This is called outside the lock because markReported() takes the same non-recursive mutex.
    if (markReported(path)) {
        const std::string text = unsafeText(path).toStdString();
        std::fprintf(stderr, "%s\n", text.c_str());
        logger::log(text, logger::Level::error);
    }
    // The content is read before the lock is taken again; another thread may have made the copy in
    // the meantime, hence the second lookup.
    const QByteArray content = plainContent(path);
    const std::lock_guard lock(run.mutex);
    if (const auto copy = run.copies.find(path); copy != run.copies.end()) {
        return copy->second;
    }
    if (!run.folder) {
        run.folder = std::make_unique<QTemporaryDir>(); // 0700, removed at exit
    }
    // The count prefix keeps copies apart when two unsafe paths share a file name: the first
    // becomes "0-settings.ini" and the next "1-settings.ini".
    const QString copy =
        run.folder->filePath(QStringLiteral("%1-%2").arg(run.copies.size()).arg(QFileInfo(path).fileName()));
    QFile file(copy);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // it holds the user's settings
        file.write(content);
    }
    run.copies.emplace(path, copy);
    return copy;
}

void SettingsFile::keepPrivate(const QString& path) {
    // Opened without following a link, so the mode change can only reach this very file.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // This fails on a missing file and on a link, since O_NOFOLLOW refuses it; O_NONBLOCK keeps
    // the open of a FIFO from blocking.
    if (fd < 0) {
        return;
    }
    struct stat status {};
    // Only files owned by the effective user are changed, and only when their permission bits,
    // special bits included, differ from 0600.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 07777) != 0600) {
        ::fchmod(fd, 0600);
    }
    ::close(fd);
}

} // namespace brivane::platform
