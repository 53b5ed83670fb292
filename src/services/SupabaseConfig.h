#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace brivane::services {

// Where the hosted backend is and the anonymous key to reach it. The environment
// (BRIVANE_SUPABASE_URL, BRIVANE_SUPABASE_ANON_KEY) wins over the build-time values; an empty value
// means "not configured".
struct SupabaseConfig {
    QString url;
    QString anonKey;
    // Longest wait for an answer that sends no bytes.
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};

    static SupabaseConfig fromEnvironment();

    // An address and a key are set, the address may carry passwords and tokens, and the key can be
    // sent as a header.
    bool isConfigured() const;
    // Empty when the address may be used, else what is wrong with it (e.g. plain http to another host).
    QString addressProblem() const;
    // Empty when the key may be sent, else what is wrong with it (a line break, a blank, ...).
    QString keyProblem() const;
    // The first label of the host: "abcd" of https://abcd.supabase.co.
    QString projectRef() const;
    // The keychain item holding the kept session, as the official clients name it. Two backends whose
    // hosts begin alike share it: the session says which one issued it (sessionIssuer()).
    QString sessionItemName() const;
    // The backend a session signed in here belongs to: the address's scheme, host, port (also when it
    // is the default) and path, without user info, query, fragment or trailing "/".
    QString sessionIssuer() const;
    // The same form for any address, so that two spellings of one backend compare equal.
    static QString issuerOf(const QUrl& address);
    // `path` (starting with "/") below the backend address, with an optional query.
    QUrl endpoint(const QString& path, const QString& query = {}) const;
};

} // namespace brivane::services
