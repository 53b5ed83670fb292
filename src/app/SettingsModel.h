#pragma once
#include "services/ChatApiKey.h"

#include <QObject>
#include <QString>

#include <memory>

namespace brivane::platform {
class SecretStore;
} // namespace brivane::platform

namespace brivane::app {

// The settings' one view model, made once at start: it has the chat key read from the keyring
// once and mirrors it. Without a session bus or keyring the key is "" and the program runs on.
class SettingsModel final : public QObject {
    Q_OBJECT
  public:
    // `store` none: the keyring. The chat key outlives the model.
    SettingsModel(std::shared_ptr<platform::SecretStore> store, services::ChatApiKey& chatKey,
                  QObject* parent = nullptr);
    ~SettingsModel() override;

    const QString& openAIKey() const noexcept { return openAIKey_; }
    // The keyring has answered (with the key or with nothing).
    bool hasReadKey() const noexcept { return hasReadKey_; }

  signals:
    void openAIKeyChanged(const QString& key);
    void keyRead();

  private:
    void setOpenAIKey(const QString& key);

    services::ChatApiKey& chatKey_;
    QString openAIKey_;
    bool hasReadKey_ = false;
};

} // namespace brivane::app
