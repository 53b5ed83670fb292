/*
 * Reads one keyring item as text when the storage is constructed. The constructor falls back to a
 * keyring named by the build identifier, startRead launches the readItem coroutine, and its
 * callback stores the text, sets hasRead and emits valueRead.
 */
#include "app/KeychainStorage.h"

#include "BuildInfo.h"
#include "platform/Keychain.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>

namespace brivane::app {

namespace {

QCoro::Task<> readItem(QPointer<KeychainStorage> storage, std::shared_ptr<platform::SecretStore> store,
                       QString key, std::function<void(QString)> done) {
    std::optional<QString> value;
    try {
        value = co_await store->read(key);
    } catch (const std::exception&) {
        // A failed read is the same as no item.
        value.reset();
    }
    // Checked after the await because the storage may be destroyed while the read is pending; the
    // shared pointer keeps the store alive meanwhile.
    if (storage) {
        done(value.value_or(QString()));
    }
}

} // namespace

KeychainStorage::KeychainStorage(QString key, std::shared_ptr<platform::SecretStore> store, QObject* parent)
    : QObject(parent), key_(std::move(key)),
      keychainManager_(store ? std::move(store)
                             : std::make_shared<platform::Keychain>(QString::fromUtf8(build::kIdentifier))) {
    startRead();
}

void KeychainStorage::startRead() {
    QPointer<KeychainStorage> self(this);
    readItem(self, keychainManager_, key_, [self](QString value) {
        self->wrappedValue_ = std::move(value);
        self->hasRead_ = true;
        emit self->valueRead(self->wrappedValue_);
    });
}

} // namespace brivane::app
