#pragma once

#include <QString>

namespace brivane::platform {

// Keeps a second copy of the program from running beside the first: two copies would write the
// same log files and fight over the capture hot key.
//
// The first copy holds an exclusive lock on a file in its data folder (0600, opened without
// following symbolic links). The kernel drops the lock with the process, also when it crashes, so
// a lock is never left behind. Every failure to take it is printed on standard error; a copy that
// cannot take the lock must not run (it could not tell whether another one does).
class SingleInstance {
  public:
    enum class Result {
        acquired,       // this is the only copy
        alreadyRunning, // another copy holds the lock
        unavailable,    // the lock cannot be made or used (see failure()); the copy must not run
    };

    // The lock for this user's data folder.
    SingleInstance();
    explicit SingleInstance(QString lockFilePath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // "instance.lock" in the data folder, $XDG_DATA_HOME/Brivane (default ~/.local/share/Brivane).
    static QString defaultLockFilePath();

    QString lockFilePath() const { return lockFilePath_; }

    Result tryAcquire();
    bool isAcquired() const { return fd_ >= 0; }
    // Lets go of the lock (also done on destruction).
    void release();

    // The process id that the holding copy wrote into the lock file; 0 when unknown.
    qint64 ownerPid() const;
    // What a second copy says on standard error before it exits.
    QString alreadyRunningMessage() const;
    // Why the lock was unavailable at the last try, naming the lock file; empty otherwise.
    QString failure() const { return failure_; }

  private:
    Result fail(const std::string& why);

    QString lockFilePath_;
    int fd_ = -1;
    QString failure_;
};

} // namespace brivane::platform
