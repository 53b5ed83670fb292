#pragma once

#include "services/SupabaseConfig.h"
#include "services/SupabaseSessionStore.h"
#include "support/MemorySecretStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace brivane::test {

// Puts a session into `secrets` the way the backend client keeps it (the token answer as JSON,
// valid for another hour, issued by the backend of `config`), with an access token and a user id that
// may hold anything.
inline void keepSession(MemorySecretStore& secrets, const services::SupabaseConfig& config,
                        const QString& accessToken, const QString& userId) {
    const QJsonObject session{{"access_token", accessToken},
                              {"refresh_token", "refresh"},
                              {"expires_at", static_cast<double>(QDateTime::currentSecsSinceEpoch() + 3600)},
                              {"user", QJsonObject{{"id", userId}}},
                              {services::SupabaseSessionStore::kIssuerKey, config.sessionIssuer()}};
    secrets.setItem(config.sessionItemName(), QString::fromUtf8(QJsonDocument(session).toJson()));
}

} // namespace brivane::test
