#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace brivane::platform {
class SecretStore;
} // namespace brivane::platform

namespace brivane::app {

// One keyring item offered as text. The item is read once, when the storage is made; the read
// answers asynchronously (valueRead), and an absent item or a failed read gives "".
class KeychainStorage final : public QObject {
    Q_OBJECT
  public:
    // Over the given store; without one, the keyring under the program's id as service name.
    explicit KeychainStorage(QString key, std::shared_ptr<platform::SecretStore> store = nullptr,
                             QObject* parent = nullptr);

    const QString& key() const noexcept { return key_; }
    // The item's text once read, "" until then and when there is none.
    const QString& wrappedValue() const noexcept { return wrappedValue_; }
    bool hasRead() const noexcept { return hasRead_; }

  signals:
    void valueRead(const QString& value);

  private:
    void startRead();

    QString key_;
    std::shared_ptr<platform::SecretStore> keychainManager_;
    QString wrappedValue_;
    bool hasRead_ = false;
};

} // namespace brivane::app
