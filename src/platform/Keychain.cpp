/*
 * Implements SecretStore on the user's keyring through QtKeychain. Each read, write or remove
 * first checks for a session bus and answers at once without one. Otherwise it starts one job for
 * the key and awaits the job's finished signal inside a coroutine. Failures are logged with the
 * calling method's name. A missing item means no value for read and counts as done for remove.
 */
#include "platform/Keychain.h"

#include "brivane/logger/Log.h"
#include "platform/ApplicationIdentity.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

#include <memory>
#include <source_location>
#include <string>

namespace brivane::platform {

namespace {

// Deleter for the jobs: deleteLater() puts off destruction until control is back in the event loop
// instead of deleting the job inside the coroutine.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job> using JobPtr = std::unique_ptr<Job, DeleteLater>;

// Starts the job and waits for its end. The job is owned here, not auto-deleted, so that its
// result can still be read after the wait.
template <typename Job> QCoro::Task<> runJob(Job* job) {
    job->setAutoDelete(false);
    // The awaiter is set up before start(), so a finished signal that start() emits at once is not
    // missed.
    auto finished = qCoro(static_cast<QKeychain::Job*>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

void logFailure(const char* what, const QString& key, const QKeychain::Job& job,
                const std::source_location& where = std::source_location::current()) {
    brivane::logger::log(std::string("Keychain ") + what + " of item \"" + key.toStdString() +
                             "\" failed: " + job.errorString().toStdString(),
                         brivane::logger::Level::error, where.file_name(), std::string("Keychain::") + what,
                         where.line());
}

} // namespace

Keychain::Keychain() : Keychain(applicationIdentity()) {}

Keychain::Keychain(QString service) : service_(std::move(service)) {}

bool Keychain::sessionBusAvailable() {
    // An explicit address is used as given (a dead one fails at once). Without one, only the
    // standard per-user socket counts: anything else would autolaunch a bus.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"));
}

QCoro::Task<std::optional<QString>> Keychain::read(QString key) {
    if (!sessionBusAvailable()) {
        co_return std::nullopt;
    }
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service_));
    job->setKey(key);
    co_await runJob(job.get());
    // Only NoError yields a value. A missing entry is the ordinary no-key case and is not logged.
    if (job->error() == QKeychain::NoError) {
        co_return job->textData();
    }
    if (job->error() != QKeychain::EntryNotFound) {
        logFailure("read", key, *job);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> Keychain::write(QString key, QString value) {
    if (!sessionBusAvailable()) {
        co_return false;
    }
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service_));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError) {
        logFailure("write", key, *job);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Keychain::remove(QString key) {
    if (!sessionBusAvailable()) {
        co_return false;
    }
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service_));
    job->setKey(key);
    co_await runJob(job.get());
    // Removing an item that does not exist counts as done.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
        co_return true;
    }
    logFailure("delete", key, *job);
    co_return false;
}

} // namespace brivane::platform
