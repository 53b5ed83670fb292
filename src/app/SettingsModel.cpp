/*
 * Builds the settings view model around the chat key: construction starts reading the stored key,
 * and when the read ends the key is copied into openAIKey_, hasReadKey_ is set and keyRead is
 * emitted.
 */
#include "app/SettingsModel.h"

#include "platform/Keychain.h"
#include "services/ChatApiKey.h"

#include <QCoroTask>
#include <QPointer>

namespace brivane::app {

namespace {

// Waits for the key to load, then calls done only while the model still exists, because done
// reaches the model through its captured this.
QCoro::Task<> readKey(QPointer<SettingsModel> model, services::ChatApiKey* chatKey,
                      std::shared_ptr<platform::SecretStore> store, std::function<void()> done) {
    co_await chatKey->loadStoredKey(std::move(store));
    if (model) {
        done();
    }
}

} // namespace

SettingsModel::SettingsModel(std::shared_ptr<platform::SecretStore> store, services::ChatApiKey& chatKey,
                             QObject* parent)
    : QObject(parent), chatKey_(chatKey) {
    if (!store) {
        store = std::make_shared<platform::Keychain>();
    }
    readKey(this, &chatKey_, std::move(store), [this] {
        // No stored key becomes the empty string; setOpenAIKey emits openAIKeyChanged only when
        // the value differs from the current one.
        setOpenAIKey(chatKey_.storedKey().value_or(QString()));
        hasReadKey_ = true;
        emit keyRead();
    });
}

SettingsModel::~SettingsModel() = default;

void SettingsModel::setOpenAIKey(const QString& key) {
    if (openAIKey_ != key) {
        openAIKey_ = key;
        emit openAIKeyChanged(openAIKey_);
    }
}

} // namespace brivane::app
