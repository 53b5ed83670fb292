#pragma once

#include "capture/PromptHistoryWriter.h"

namespace brivane::account {
class AuthManager;
class StorageManager;
class SupabasePromptManager;
} // namespace brivane::account

namespace brivane::capture {

// The history of the signed-in user on the hosted backend: AuthManager's current user, the row
// through SupabasePromptManager, the picture through StorageManager.
class SupabasePromptHistoryWriter final : public PromptHistoryWriter {
  public:
    SupabasePromptHistoryWriter(account::AuthManager& auth, account::SupabasePromptManager& prompts,
                                account::StorageManager& storage);

    std::optional<QString> currentUserId() const override;
    QCoro::Task<SaveResult> savePrompt(QString result, QString userId,
                                       actions::CaptureAction prompt) override;
    QCoro::Task<std::optional<QString>> uploadImage(QByteArray jpeg, QString userId,
                                                    QString entryId) override;

  private:
    account::AuthManager& auth_;
    account::SupabasePromptManager& prompts_;
    account::StorageManager& storage_;
};

} // namespace brivane::capture
