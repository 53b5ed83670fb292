#pragma once

#include "platform/SecretStore.h"

#include <QString>

namespace brivane::platform {

// Generic-password items in the user's keyring (Secret Service through QtKeychain). The service
// name is the program's reverse-DNS id; the key is the item name.
//
// Without a session bus every call answers at once as "no item" / "not stored" instead of
// autolaunching a bus and hanging on a prompt. Failures are logged without the secret.
class Keychain final : public SecretStore {
  public:
    Keychain();
    explicit Keychain(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Whether a session bus can be reached without autolaunching one.
    static bool sessionBusAvailable();

  private:
    QString service_;
};

} // namespace brivane::platform
