#include "app/SettingsModel.h"

#include "app/KeychainStorage.h"
#include "app/SettingsWindow.h"
#include "services/ChatApiKey.h"

namespace brivane::app {

SettingsModel::SettingsModel(std::shared_ptr<platform::SecretStore> store,
                                                             services::ChatApiKey* keySource,
                                                             QObject* parent)
    : QObject(parent), securedOpenAIKey_(new KeychainStorage(kOpenAIKeyItem, std::move(store), this)),
      keySource_(keySource != nullptr ? keySource : &services::ChatApiKey::shared()) {
    // The program makes one at start; the settings window shows over it.
    if (SettingsWindow::shared().viewModel() == nullptr) {
        SettingsWindow::shared().setViewModel(this);
    }
    const auto apply = [this](const QString& key) {
        setOpenAIKey(key);
        keySource_->setStoredKey(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
        emit keyRead();
    };
    if (securedOpenAIKey_->hasRead()) {
        apply(securedOpenAIKey_->wrappedValue());
    } else {
        connect(securedOpenAIKey_, &KeychainStorage::valueRead, this, apply);
    }
}

SettingsModel::~SettingsModel() = default;

bool SettingsModel::hasReadKey() const {
    return securedOpenAIKey_->hasRead();
}

void SettingsModel::setOpenAIKey(const QString& key) {
    if (openAIKey_ != key) {
        openAIKey_ = key;
        emit openAIKeyChanged(openAIKey_);
    }
}

} // namespace brivane::app
