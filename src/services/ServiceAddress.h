#pragma once

#include <QString>
#include <QUrl>

namespace brivane::services {

// The rule for addresses that passwords, keys or tokens are sent to: https, or plain http to this
// machine only (a local model server or a local backend).
class ServiceAddress {
  public:
    // "localhost" or a loopback IP address.
    static bool isLoopback(const QUrl& url);

    // Empty when `url` may be used, else a sentence saying what is wrong with it. `what` names the
    // address at the start of that sentence, e.g. "The hosted backend address".
    static QString problem(const QUrl& url, const QString& what);

    // The address as it may be shown or logged: without user info, query and fragment.
    static QString shown(const QUrl& url);
};

} // namespace brivane::services
