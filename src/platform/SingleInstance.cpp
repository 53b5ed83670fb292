#include "platform/SingleInstance.h"

#include "brivane/logger/Log.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane::platform {

SingleInstance::SingleInstance() : SingleInstance(defaultLockFilePath()) {}

SingleInstance::SingleInstance(QString lockFilePath) : lockFilePath_(std::move(lockFilePath)) {}

SingleInstance::~SingleInstance() {
    release();
}

namespace {

std::string programName() {
    return QCoreApplication::applicationName().toStdString();
}

} // namespace

SingleInstance::Result SingleInstance::fail(const std::string& why) {
    const std::string text = programName() + " does not start: its single-instance lock " +
                             lockFilePath_.toStdString() + " " + why +
                             ". It runs only when it can make sure that no other copy of it runs.";
    failure_ = QString::fromStdString(text);
    // At start-up no log sink exists yet: standard error is the only place anyone sees this.
    std::fprintf(stderr, "%s\n", text.c_str());
    logger::log(text, logger::Level::error);
    return Result::unavailable;
}

QString SingleInstance::defaultLockFilePath() {
    // In the data folder itself (the parent of Documents): the kernel lock is on the file, so every
    // spelling of the path (symbolic links, trailing slashes) meets the same lock, and only this
    // user can make or replace the file.
    const QString dataFolder = QDir::cleanPath(AppPaths::documentsDirectory() + QStringLiteral("/.."));
    return dataFolder + QStringLiteral("/instance.lock");
}

SingleInstance::Result SingleInstance::tryAcquire() {
    if (fd_ >= 0) {
        return Result::acquired;
    }
    failure_.clear();
    QDir().mkpath(QFileInfo(lockFilePath_).absolutePath());
    const QByteArray path = QFile::encodeName(lockFilePath_);
    // Said before opening: a link or a folder in its place is reported as what it is.
    struct stat found {};
    if (::lstat(path.constData(), &found) == 0) {
        if (S_ISLNK(found.st_mode)) {
            return fail("is a symbolic link, which is not followed (remove it)");
        }
        if (S_ISDIR(found.st_mode)) {
            return fail("is a folder (remove it)");
        }
    }
    // Never through a symbolic link: one planted after the check would make us truncate its target.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        return fail(error == ELOOP ? std::string("is a symbolic link, which is not followed (remove it)")
                                   : "cannot be made: " + std::string(std::strerror(error)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return fail("is not a plain file of this user (remove it)");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::alreadyRunning;
        }
        return fail("cannot be locked: " + std::string(std::strerror(error)));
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
    const QString name = QCoreApplication::applicationName();
    return pid > 0 ? QStringLiteral("%1 is already running (process %2).").arg(name).arg(pid)
                   : QStringLiteral("%1 is already running.").arg(name);
}

} // namespace brivane::platform
