/*
 * Connects the account services to the capture history interface. The signed-in user's id comes
 * from AuthManager, the prompt row is saved through SupabasePromptManager and the JPEG goes
 * through StorageManager. Each coroutine catches any std::exception from the service it awaits and
 * turns it into error text, so callers read failures from the returned value instead of catching
 * them.
 */
#include "capture/SupabasePromptHistoryWriter.h"

#include "account/AuthManager.h"
#include "account/StorageManager.h"
#include "account/SupabasePromptManager.h"

#include <exception>

namespace brivane::capture {

SupabasePromptHistoryWriter::SupabasePromptHistoryWriter(account::AuthManager& auth,
                                                         account::SupabasePromptManager& prompts,
                                                         account::StorageManager& storage)
    : auth_(auth), prompts_(prompts), storage_(storage) {}

// Empty when no user is signed in; otherwise it is the uid of the current user.
std::optional<QString> SupabasePromptHistoryWriter::currentUserId() const {
    if (const std::optional<account::AppUser> user = auth_.currentUser()) {
        return user->uid;
    }
    return std::nullopt;
}

QCoro::Task<PromptHistoryWriter::SaveResult>
SupabasePromptHistoryWriter::savePrompt(QString result, QString userId, actions::CaptureAction prompt) {
    // id is assigned only when the save returns normally; on a throw, error holds what() read as
    // UTF-8.
    SaveResult saved;
    try {
        saved.id = co_await prompts_.savePrompt(std::move(result), std::move(userId), std::move(prompt));
    } catch (const std::exception& failure) {
        saved.error = QString::fromUtf8(failure.what());
    }
    co_return saved;
}

QCoro::Task<std::optional<QString>> SupabasePromptHistoryWriter::uploadImage(QByteArray jpeg, QString userId,
                                                                             QString entryId) {
    // Stays empty on success, so a value means the upload threw.
    std::optional<QString> error;
    try {
        co_await storage_.uploadImage(std::move(jpeg), std::move(userId), std::move(entryId));
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    co_return error;
}

} // namespace brivane::capture
