#include "support/FakeBackend.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace brivane::test {

namespace {

using json = nlohmann::json;

// Unpadded base64url, the JWT alphabet; encoding tokens and decoding their payload both use it, so
// the two always agree.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::string base64Url(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64(kBase64Url).toStdString();
}

// Returns none when the text is not valid base64url, so verify() treats an undecodable payload
// like one without a subject.
std::optional<std::string> fromBase64Url(const std::string& text) {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), kBase64Url);
    if (!decoded) {
        return std::nullopt;
    }
    return decoded.decoded.toStdString();
}

// Unix time in whole seconds, the unit of the token's exp claim and of expires_at.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void answerJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// The auth service's refusal of a bearer token `verify` did not take.
void authRefusal(httplib::Response& response, const std::string& reason) {
    // Only a missing or malformed bearer header gets 401; a bad signature, an anon token, an
    // expired token or an ended session all get 403, with verify()'s reason as the code.
    answerJson(response, reason == "no_authorization" ? 401 : 403,
               {{"code", reason}, {"message", "invalid JWT"}});
}

// PostgREST's error shape.
void restError(httplib::Response& response, int status, const std::string& code, const std::string& message) {
    answerJson(response, status,
               {{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}

// Storage reports every refusal as HTTP 400 with the real status in the body.
void storageError(httplib::Response& response, const std::string& status, const std::string& code,
                  const std::string& error, const std::string& message) {
    answerJson(response, 400,
               {{"statusCode", status}, {"code", code}, {"error", error}, {"message", message}});
}

} // namespace

std::string FakeBackend::Request::header(const std::string& name) const {
    // Stored names were lowered in handle(), so the asked name is lowered too; when a name
    // repeats, only one of its values is returned.
    const auto found = headers.find(lower(name));
    return found == headers.end() ? std::string() : found->second;
}

FakeBackend::FakeBackend(int port) : server_(std::make_unique<httplib::Server>()) {
    // Lets request bodies reach 64 * 1024 * 1024 = 67,108,864 bytes before the library refuses
    // them, so large uploads get through.
    server_->set_payload_max_length(64 * 1024 * 1024);
    // One request per connection: a kept-alive connection would hold up stop() for seconds.
    server_->set_keep_alive_max_count(1);
    // Every GET, POST, PUT and DELETE on any path goes to handle(), which routes by comparing
    // "METHOD path" strings.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);
    // Port 0 asks the OS for a free port, which bind_to_any_port returns. A failed fixed bind is
    // mapped to -1, so the single check below covers both paths.
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    } else {
        port_ = -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error("The fake backend could not listen on 127.0.0.1.");
    }
    // listen_after_bind blocks in the accept loop until stop(), hence its own thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only works on a running server: wait until the accept loop has begun.
    while (!server_->is_running()) {
        std::this_thread::yield();
    }
}

FakeBackend::~FakeBackend() {
    {
        // stopping_ is set and waiters are woken before stop(), so a handler sleeping in
        // playScripted's delay returns at once instead of making stop() and join() wait out the
        // delay.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

QString FakeBackend::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString FakeBackend::anonKey() const {
    // Rebuilt on each call, but the payload is a std::map-ordered object with a fixed secret, so
    // the text is identical every time; handle() relies on that to compare apikey by plain string
    // equality.
    return QString::fromStdString(signedToken({{"iss", "fake-backend"}, {"role", "anon"}}));
}

void FakeBackend::addUser(User user) {
    const std::lock_guard lock(mutex_);
    users_.push_back(std::move(user));
}

void FakeBackend::setTokenLifetime(std::chrono::seconds lifetime) {
    const std::lock_guard lock(mutex_);
    tokenLifetime_ = lifetime;
}

void FakeBackend::scriptNext(const std::string& route, Scripted answer) {
    const std::lock_guard lock(mutex_);
    // Answers queue per route prefix and are played first in, first out, one per matching request.
    scripts_[route].push_back(std::move(answer));
}

void FakeBackend::endAllSessions() {
    const std::lock_guard lock(mutex_);
    // Refresh tokens live only in sessions, so clearing them also makes every issued access token
    // fail verify() with session_not_found.
    sessions_.clear();
}

std::vector<FakeBackend::Request> FakeBackend::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<FakeBackend::Request> FakeBackend::requestsTo(const std::string& route) const {
    std::vector<Request> matching;
    // Matches by prefix on "METHOD path", so "POST /storage/v1/object" covers every upload.
    // requests() returns a copy, so the filter runs without the lock.
    for (const Request& request : requests()) {
        if ((request.method + " " + request.path).rfind(route, 0) == 0) {
            matching.push_back(request);
        }
    }
    return matching;
}

std::vector<std::string> FakeBackend::rows() const {
    const std::lock_guard lock(mutex_);
    return rows_;
}

std::map<std::string, FakeBackend::StoredObject> FakeBackend::objects() const {
    const std::lock_guard lock(mutex_);
    return objects_;
}

std::string FakeBackend::stateJson() const {
    const std::lock_guard lock(mutex_);
    json rows = json::array();
    for (const std::string& row : rows_) {
        // Each stored row is parsed back so the state holds JSON objects rather than strings.
        rows.push_back(json::parse(row));
    }
    json objects = json::array();
    for (const auto& [key, object] : objects_) {
        // Objects are reported by size and metadata only, never by their bytes.
        objects.push_back({{"key", key},
                           {"size", object.bytes.size()},
                           {"contentType", object.contentType},
                           {"cacheControl", object.cacheControl}});
    }
    json requests = json::array();
    for (const Request& request : requests_) {
        // Only header names go out; values such as bearer tokens and the apikey are left out.
        json headers = json::array();
        for (const auto& [name, value] : request.headers) {
            headers.push_back(name);
        }
        requests.push_back({{"method", request.method},
                            {"path", request.path},
                            {"query", request.query},
                            {"headers", headers}});
    }
    return json{{"rows", rows}, {"objects", objects}, {"requests", requests}}.dump();
}

std::string FakeBackend::signedToken(const nlohmann::json& payload) const {
    // Header and payload are each base64url-encoded and joined with a dot. The signature covers
    // exactly that joined text, which verify() recomputes from everything before the last dot.
    const std::string content = base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(payload.dump());
    return content + "." + sign(content);
}

std::string FakeBackend::sign(const std::string& content) const {
    // HMAC-SHA256 keyed with secret_; the 32-byte MAC becomes 43 base64url characters without
    // padding.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromStdString(content), QByteArray::fromStdString(secret_), QCryptographicHash::Sha256);
    return mac.toBase64(kBase64Url).toStdString();
}

std::string FakeBackend::newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string FakeBackend::issueAccessToken(const std::string& userId, std::chrono::seconds lifetime) {
    return newSession(userId, lifetime).accessToken;
}

FakeBackend::Issued FakeBackend::newSession(const std::string& userId, std::chrono::seconds lifetime) {
    // The session id is written into the token and also keys sessions_, so ending the session
    // invalidates the token before its exp. Signing runs outside the lock; only the map insert is
    // guarded.
    const std::string sessionId = newUuid();
    // The auth service names itself as the issuer, as "<address>/auth/v1".
    Issued issued{signedToken({{"iss", url().toStdString() + "/auth/v1"},
                               {"sub", userId},
                               {"role", "authenticated"},
                               {"session_id", sessionId},
                               {"exp", nowSeconds() + lifetime.count()}}),
                  "refresh-" + newUuid()};
    const std::lock_guard lock(mutex_);
    // refreshUsed starts false; handleToken sets it on the first refresh with this token.
    sessions_[sessionId] = Session{userId, issued.refreshToken, false};
    return issued;
}

// Expects the caller to hold mutex_, as handleToken and handleUser do. It takes no lock itself
// because std::mutex is not recursive.
std::optional<FakeBackend::User> FakeBackend::userLocked(const std::string& id) const {
    for (const User& user : users_) {
        if (user.id == id) {
            return user;
        }
    }
    return std::nullopt;
}

void FakeBackend::handle(const httplib::Request& request, httplib::Response& response) {
    // The query is rebuilt from httplib's parsed params as name=value pairs joined by &, so values
    // appear decoded and in the params container's order.
    Request seen;
    seen.method = request.method;
    seen.path = request.path;
    for (const auto& [name, value] : request.params) {
        seen.query += (seen.query.empty() ? "" : "&") + name + "=" + value;
    }
    for (const auto& [name, value] : request.headers) {
        // Names are lowered so Request::header() and stateJson() see one spelling whatever casing
        // the client used.
        seen.headers.emplace(lower(name), value);
    }
    seen.body = request.body;
    {
        // Recorded before any check, so refused, scripted and control requests all appear in
        // requests().
        const std::lock_guard lock(mutex_);
        requests_.push_back(seen);
    }

    const std::string route = request.method + " " + request.path;
    // Control routes come before scripting and the apikey check, so they need no key and no
    // scripted answer can replace them.
    if (route == "GET /__fake/state") {
        answerJson(response, 200, json::parse(stateJson()));
        return;
    }
    if (route == "POST /__fake/script") {
        // {"route": "POST /rest/v1/user_entries", "status": 201, "body": "..."}: scriptNext() for a
        // test that runs the fake as a process of its own.
        const json order = json::parse(request.body, nullptr, false);
        if (!order.is_object() || !order.value("route", json()).is_string()) {
            answerJson(response, 400, {{"message", "expected {\"route\", \"status\", \"body\"}"}});
            return;
        }
        scriptNext(order["route"].get<std::string>(),
                   {order.value("status", 200), order.value("body", std::string())});
        answerJson(response, 200, json::object());
        return;
    }
    // A scripted answer replaces everything after it, the apikey check included.
    if (playScripted(route, response)) {
        return;
    }
    // A missing apikey reads as an empty string, which cannot equal the non-empty signed anon key.
    if (request.get_header_value("apikey") != anonKey().toStdString()) {
        answerJson(response, 401, {{"message", "Invalid API key"}});
        return;
    }
    if (route == "POST /auth/v1/token") {
        handleToken(request, response);
    } else if (route == "GET /auth/v1/user") {
        handleUser(request, response);
    } else if (route == "POST /auth/v1/logout") {
        handleLogout(request, response);
    } else if (route == "POST /rest/v1/user_entries") {
        handleInsert(request, response);
    } else if (route.rfind("POST /storage/v1/object/", 0) == 0) {
        handleUpload(request, response);
    } else {
        // Any other route ends here, including every PUT and DELETE.
        answerJson(response, 404, {{"code", 404}, {"error_code", "not_found"}, {"msg", "Not found"}});
    }
}

bool FakeBackend::playScripted(const std::string& route, httplib::Response& response) {
    // A unique_lock, because wait_for below releases it while waiting. The scan and pop happen
    // under the lock, so two requests never take the same answer.
    std::unique_lock lock(mutex_);
    // scripts_ is ordered, so when several prefixes match, the lexicographically first one with
    // answers left wins, e.g. "POST /auth" before "POST /auth/v1/token".
    for (auto& [prefix, answers] : scripts_) {
        if (answers.empty() || route.rfind(prefix, 0) != 0) {
            continue;
        }
        const Scripted answer = answers.front();
        answers.pop_front();
        if (answer.delay.count() > 0) {
            // Other requests can take mutex_ during this wait. It ends early once the destructor
            // sets stopping_, and the answer is still written afterwards.
            stopped_.wait_for(lock, answer.delay, [this] { return stopping_; });
        }
        response.status = answer.status;
        // An empty body sends no content and so no Content-Type.
        if (!answer.body.empty()) {
            response.set_content(answer.body, answer.contentType);
        }
        return true;
    }
    return false;
}

std::string FakeBackend::sessionAnswer(const User& user) {
    std::chrono::seconds lifetime;
    {
        // Read under the lock and released before newSession(), which takes mutex_ itself; holding
        // it across that call would deadlock.
        const std::lock_guard lock(mutex_);
        lifetime = tokenLifetime_;
    }
    const Issued session = newSession(user.id, lifetime);
    json userJson{{"id", user.id}, {"aud", "authenticated"}, {"role", "authenticated"}};
    // A user without an email is answered with an empty string, not null.
    userJson["email"] = user.email ? json(*user.email) : json("");
    // expires_at is now plus the lifetime, e.g. 1000 + 3600 = 4600, the same sum newSession() put
    // in the token's exp.
    return json{{"access_token", session.accessToken},   {"token_type", "bearer"},
                {"expires_in", lifetime.count()},        {"expires_at", nowSeconds() + lifetime.count()},
                {"refresh_token", session.refreshToken}, {"user", userJson}}
        .dump();
}

void FakeBackend::handleToken(const httplib::Request& request, httplib::Response& response) {
    // Both grants need a JSON object body; the grant type itself comes from the query string.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        answerJson(response, 400,
                   {{"code", "bad_json"}, {"message", "Could not parse request body as JSON"}});
        return;
    }
    const std::string grant = request.get_param_value("grant_type");
    if (grant == "password") {
        const std::string email = body.value("email", "");
        const std::string password = body.value("password", "");
        std::optional<User> match;
        {
            const std::lock_guard lock(mutex_);
            // The loop does not stop at a match, so among users with the same email and password
            // the last one wins. Users without an email can never log in by password.
            for (const User& user : users_) {
                if (user.email && *user.email == email && user.password == password) {
                    match = user;
                }
            }
        }
        if (!match) {
            answerJson(response, 400,
                       {{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}});
            return;
        }
        response.status = 200;
        response.set_content(sessionAnswer(*match), "application/json");
        return;
    }
    if (grant == "refresh_token") {
        const std::string token = body.value("refresh_token", "");
        std::optional<User> owner;
        // Stays refresh_token_not_found unless the matching session's token was already used.
        std::string failure = "refresh_token_not_found";
        {
            const std::lock_guard lock(mutex_);
            // The first successful exchange marks the token used, so repeating it fails with
            // refresh_token_already_used. The old session stays in sessions_, so its access token
            // still passes verify().
            for (auto& [id, session] : sessions_) {
                if (session.refreshToken != token) {
                    continue;
                }
                if (session.refreshUsed) {
                    failure = "refresh_token_already_used";
                    break;
                }
                session.refreshUsed = true;
                owner = userLocked(session.userId);
            }
        }
        if (!owner) {
            answerJson(response, 400, {{"code", failure}, {"message", "Invalid Refresh Token"}});
            return;
        }
        response.status = 200;
        response.set_content(sessionAnswer(*owner), "application/json");
        return;
    }
    answerJson(response, 400, {{"code", "unsupported_grant_type"}, {"message", "Unsupported grant type"}});
}

std::optional<std::string> FakeBackend::verify(const httplib::Request& request, std::string& reason) {
    const std::string authorization = request.get_header_value("Authorization");
    // The scheme must be exactly "Bearer " with that casing and one space; anything else, an
    // absent header included, is no_authorization.
    if (authorization.rfind("Bearer ", 0) != 0) {
        reason = "no_authorization";
        return std::nullopt;
    }
    // 7 is the length of "Bearer ".
    const std::string token = authorization.substr(7);
    const auto first = token.find('.');
    const auto last = token.rfind('.');
    // Needs at least two dots. The signature is what follows the last dot, compared with a fresh
    // HMAC of everything before it, so any change to header or payload fails here.
    if (first == std::string::npos || first == last ||
        sign(token.substr(0, last)) != token.substr(last + 1)) {
        reason = "bad_jwt";
        return std::nullopt;
    }
    // The payload is the text between the first and last dot; for "h.p.s", first = 1 and last = 3,
    // giving substr(2, 1) = "p".
    const auto payloadText = fromBase64Url(token.substr(first + 1, last - first - 1));
    const json payload = payloadText ? json::parse(*payloadText, nullptr, false) : json();
    // A correctly signed token without sub, such as the anon key, is refused as anon.
    if (!payload.is_object() || !payload.contains("sub")) {
        reason = "anon";
        return std::nullopt;
    }
    // A missing exp reads as 0 and counts as expired; an exp equal to the current second is
    // already expired.
    if (payload.value("exp", 0LL) <= nowSeconds()) {
        reason = "expired";
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    // A missing session_id reads as an empty string, which matches no session because every key is
    // a UUID.
    if (sessions_.count(payload.value("session_id", "")) == 0) {
        reason = "session_not_found";
        return std::nullopt;
    }
    // sub is known to be present; get() throws if it is not a string.
    return payload.at("sub").get<std::string>();
}

void FakeBackend::handleUser(const httplib::Request& request, httplib::Response& response) {
    std::string reason;
    const auto userId = verify(request, reason);
    if (!userId) {
        authRefusal(response, reason);
        return;
    }
    const std::lock_guard lock(mutex_);
    // A valid token for an id never given to addUser() gets 404 here.
    if (const auto user = userLocked(*userId)) {
        answerJson(response, 200, {{"id", user->id}, {"email", user->email ? json(*user->email) : json("")}});
        return;
    }
    answerJson(response, 404, {{"code", "user_not_found"}, {"message", "User not found"}});
}

void FakeBackend::handleLogout(const httplib::Request& request, httplib::Response& response) {
    std::string reason;
    const auto userId = verify(request, reason);
    if (!userId) {
        authRefusal(response, reason);
        return;
    }
    const std::lock_guard lock(mutex_);
    // Ends every session of the token's user, not only its own, so all their access and refresh
    // tokens stop working; the 204 carries no body.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.userId == *userId; });
    response.status = 204;
}

void FakeBackend::handleInsert(const httplib::Request& request, httplib::Response& response) {
    std::string reason;
    const auto userId = verify(request, reason);
    if (!userId) {
        restError(response, 401, "PGRST301", "JWT invalid: " + reason);
        return;
    }
    json row = json::parse(request.body, nullptr, false);
    if (!row.is_object()) {
        restError(response, 400, "PGRST102", "Empty or invalid json");
        return;
    }
    // Compared case-insensitively, so an upper-case user_id still matches. A row without user_id
    // compares as empty and is refused.
    if (lower(row.value("user_id", "")) != lower(*userId)) {
        restError(response, 403, "42501",
                  "new row violates row-level security policy for table \"user_entries\"");
        return;
    }
    const std::string id = newUuid();
    // The server sets id, overwriting any id the client sent.
    row["id"] = id;
    {
        const std::lock_guard lock(mutex_);
        rows_.push_back(row.dump());
    }
    // PostgREST's single-object Accept gets a bare object; any other Accept gets a one-element
    // array.
    if (request.get_header_value("Accept") == "application/vnd.pgrst.object+json") {
        answerJson(response, 201, {{"id", id}});
    } else {
        answerJson(response, 201, json::array({{{"id", id}}}));
    }
}

void FakeBackend::handleUpload(const httplib::Request& request, httplib::Response& response) {
    std::string reason;
    const auto userId = verify(request, reason);
    if (!userId) {
        storageError(response, "403", "InvalidJWT", "Unauthorized", "invalid signature or expired token");
        return;
    }
    // The rest of the path splits at its first slash: "assets/ABC/x.png" gives bucket "assets" and
    // key "ABC/x.png", and no slash gives an empty key.
    const std::string rest = request.path.substr(std::string("/storage/v1/object/").size());
    const auto slash = rest.find('/');
    const std::string bucket = rest.substr(0, slash);
    const std::string key = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (bucket != "assets") {
        storageError(response, "404", "NoSuchBucket", "Bucket not found", "Bucket not found");
        return;
    }
    // As the schema's policy: the first folder is the user's id exactly in upper case.
    if (key.substr(0, key.find('/')) != upper(*userId)) {
        // With subject "abc", key "ABC/x.png" passes while "abc/x.png" is refused.
        storageError(response, "403", "AccessDenied", "Unauthorized",
                     "new row violates row-level security policy");
        return;
    }
    // One lock covers both the existence check and the store, so two uploads of one key cannot
    // both pass as new.
    const std::lock_guard lock(mutex_);
    const std::string fullKey = bucket + "/" + key;
    // Overwriting needs x-upsert to be exactly "true"; otherwise an existing key is answered as a
    // 409 inside the body.
    if (objects_.count(fullKey) != 0 && request.get_header_value("x-upsert") != "true") {
        storageError(response, "409", "ResourceAlreadyExists", "Duplicate", "The resource already exists");
        return;
    }
    // A missing Content-Type or cache-control is stored as an empty string; the owner is the
    // token's subject exactly as written, not upper-cased.
    objects_[fullKey] = StoredObject{request.body, request.get_header_value("Content-Type"),
                                     request.get_header_value("cache-control"), *userId};
    // The Id is a fresh UUID on each upload and is not stored anywhere.
    answerJson(response, 200, {{"Id", newUuid()}, {"Key", fullKey}});
}

} // namespace brivane::test
