#pragma once

#include <QString>

#include <stdexcept>

namespace brivane::services {

// A failure of the hosted backend or of the way to it. what() is a readable sentence for logs and
// never holds a token, a password or a key.
class SupabaseError : public std::runtime_error {
  public:
    enum class Kind {
        NotConfigured,   // no backend address or key, or an address that may not carry secrets
        Network,         // no connection, refused, TLS failure
        Timeout,         // no answer in time
        NoSession,       // nobody signed in (or the kept session has ended)
        Refused,         // the backend answered with an error status
        InvalidResponse, // the answer could not be read (HTML, empty, wrong shape)
        InvalidRequest,  // refused here before sending (e.g. a storage path that could leave its folder)
    };

    SupabaseError(Kind kind, const QString& message, int httpStatus = 0, QString code = {});

    Kind kind() const { return kind_; }
    // The HTTP status of a refusal (for storage: the status the body reports), else 0.
    int httpStatus() const { return httpStatus_; }
    // The backend's own error code ("invalid_credentials", "PGRST116", "Duplicate", ...), if any.
    const QString& code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

  private:
    Kind kind_;
    int httpStatus_;
    QString code_;
};

} // namespace brivane::services
