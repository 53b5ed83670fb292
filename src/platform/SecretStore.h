#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brivane::platform {

// A place for small secrets, one text per key. The keychain is the real one; tests and callers
// that must not touch the user's keyring can hand in another.
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // The stored text, or none when there is no item (or the store cannot be reached).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True when the item was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when no item is left under the key afterwards (also when there was none).
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace brivane::platform
