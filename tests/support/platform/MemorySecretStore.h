#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QString>

#include <mutex>

namespace brivane::test {

// A secret store in memory. Made unavailable, it behaves like a keychain without a session bus:
// nothing can be read, written or removed.
class MemorySecretStore final : public platform::SecretStore {
  public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setAvailable(bool available);
    std::optional<QString> item(const QString& key) const;
    void setItem(const QString& key, const QString& value);

  private:
    mutable std::mutex mutex_;
    bool available_ = true;
    QMap<QString, QString> items_;
};

} // namespace brivane::test
