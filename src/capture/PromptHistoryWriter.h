#pragma once

#include "actions/CaptureAction.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brivane::capture {

// Where a finished answer goes for a signed-in user: a history row, then the picture under the
// row's id. Failures come back as text; nothing here throws.
class PromptHistoryWriter {
  public:
    struct SaveResult {
        std::optional<QString> id;    // the new row's id, when the backend returned one
        std::optional<QString> error; // set when the row could not be saved
    };

    virtual ~PromptHistoryWriter() = default;

    // The signed-in user's id, or nothing when nobody is signed in.
    virtual std::optional<QString> currentUserId() const = 0;
    virtual QCoro::Task<SaveResult> savePrompt(QString result, QString userId,
                                               actions::CaptureAction prompt) = 0;
    // Nothing on success, the failure's text otherwise.
    virtual QCoro::Task<std::optional<QString>> uploadImage(QByteArray jpeg, QString userId,
                                                            QString entryId) = 0;
};

} // namespace brivane::capture
