#include "platform/SingleInstance.h"

#include "brivane/logger/Log.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace brivane::platform {

SingleInstance::SingleInstance() : SingleInstance(defaultLockFilePath()) {}

SingleInstance::SingleInstance(QString lockFilePath) : lockFilePath_(std::move(lockFilePath)) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::defaultLockFilePath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::tempPath();
    }
    // One copy per data folder: copies with separate data (tests, a second profile) do not meet.
    const QByteArray dataFolder = QDir::cleanPath(AppPaths::documentsDirectory()).toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(dataFolder, QCryptographicHash::Sha256).toHex().left(12));
    return QStringLiteral("%1/%2-%3-%4.lock").arg(folder, applicationIdentity()).arg(::getuid()).arg(key);
}

SingleInstance::Result SingleInstance::tryAcquire() {
    if (fd_ >= 0) {
        return Result::acquired;
    }
    QDir().mkpath(QFileInfo(lockFilePath_).absolutePath());
    const QByteArray path = QFile::encodeName(lockFilePath_);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        logger::log("Cannot open the single-instance lock " + lockFilePath_.toStdString() + ": " +
                        std::strerror(errno),
                    logger::Level::error);
        return Result::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::alreadyRunning;
        }
        logger::log("Cannot lock " + lockFilePath_.toStdString() + ": " + std::strerror(error),
                    logger::Level::error);
        return Result::unavailable;
    }
    // Our process id, for the message of a second copy.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the id; a second copy then only says that one is running.
    }
    fd_ = fd;
    return Result::acquired;
}

void SingleInstance::release() {
    if (fd_ < 0) {
        return;
    }
    // Emptied rather than removed: removing would let a starting copy lock a file that a third
    // copy then recreates beside it.
    if (::ftruncate(fd_, 0) != 0) {
        // Nothing to do: the lock goes with the descriptor anyway.
    }
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

qint64 SingleInstance::ownerPid() const {
    if (fd_ >= 0) {
        return ::getpid();
    }
    QFile file(lockFilePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    bool ok = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString SingleInstance::alreadyRunningMessage() const {
    const qint64 pid = ownerPid();
    return pid > 0 ? QStringLiteral("Brivane is already running (process %1).").arg(pid)
                   : QStringLiteral("Brivane is already running.");
}

} // namespace brivane::platform
