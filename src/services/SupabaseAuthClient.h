#pragma once

#include "services/SupabaseHttp.h"
#include "services/SupabaseSession.h"
#include "services/SupabaseSessionStore.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace brivane::services {

// Password sign-in, the kept session (renewed shortly before it runs out) and global sign-out
// against the backend's auth service. Meant for the thread whose event loop runs the requests
// (the main thread in the program).
class SupabaseAuthClient : public QObject {
    Q_OBJECT
  public:
    SupabaseAuthClient(std::shared_ptr<SupabaseHttp> http, std::shared_ptr<SupabaseSessionStore> store);

    // The e-mail and password go as JSON members, exactly as given.
    QCoro::Task<SupabaseSession> signInWithPassword(QString email, QString password);
    // The kept session, renewed first when it runs out within 30 s. Throws NoSession when there is
    // none or the backend refused the renewal with 400/401/403 (the kept item is then deleted).
    QCoro::Task<SupabaseSession> session();
    // Ends the session everywhere (scope "global") and always forgets it here. 401/403/404 mean it
    // had already ended. A transport failure or another refusal is thrown after the kept item is gone.
    QCoro::Task<> signOut();
    // The token for data requests: the session's, or the anonymous key when nobody is signed in.
    QCoro::Task<QString> accessToken();

  signals:
    void refreshFinished();

  private:
    QCoro::Task<SupabaseSession> refresh(SupabaseSession expiring);
    SupabaseSession sessionFromAnswer(const SupabaseHttp::Response& response, const QString& action) const;

    std::shared_ptr<SupabaseHttp> http_;
    std::shared_ptr<SupabaseSessionStore> store_;
    // Refresh tokens are single-use: concurrent lookups wait for the one refresh in flight.
    std::atomic<bool> refreshing_ = false;
};

} // namespace brivane::services
