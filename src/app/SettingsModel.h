#pragma once
#include "services/ChatApiKey.h"

#include <QObject>
#include <QString>

#include <memory>

namespace brivane::services {
} // namespace brivane::services
namespace brivane::platform {
class SecretStore;
} // namespace brivane::platform

namespace brivane::app {

class KeychainStorage;

// The settings' one view model, made once at start: it reads the keyring item
// "SettingsOpenAIApiKey" once and hands the key to the chat client's key source. Without a
// session bus or keyring the key is "" and the program runs on.
class SettingsModel final : public QObject {
    Q_OBJECT
  public:
    static inline const QString kOpenAIKeyItem = QStringLiteral("SettingsOpenAIApiKey");

    // Over the keyring and the shared key source unless others are given (tests).
    explicit SettingsModel(std::shared_ptr<platform::SecretStore> store = nullptr,
                                           services::ChatApiKey* keySource = nullptr,
                                           QObject* parent = nullptr);
    ~SettingsModel() override;

    KeychainStorage& securedOpenAIKey() const noexcept { return *securedOpenAIKey_; }
    const QString& openAIKey() const noexcept { return openAIKey_; }
    // The keyring has answered (with the key or with nothing).
    bool hasReadKey() const;

  signals:
    void openAIKeyChanged(const QString& key);
    void keyRead();

  private:
    void setOpenAIKey(const QString& key);

    KeychainStorage* securedOpenAIKey_;
    QString openAIKey_;
    services::ChatApiKey* keySource_;
};

} // namespace brivane::app
