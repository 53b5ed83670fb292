/*
 * Builds a mail record whose attachments are the current log files, read as plain text. The short
 * constructor uses the shared file logger manager. The long one flushes that manager before
 * reading, and leaves the attachments unset when it reports no log paths.
 */
#include "brivane/logger/MailData.h"

#include "brivane/logger/FileLoggerManager.h"

#include <utility>

namespace brivane::logger {

MailData::MailData(std::string subject, std::optional<std::vector<std::string>> recipients,
                   std::string message)
    : MailData(std::move(subject), std::move(recipients), std::move(message), FileLoggerManager::shared()) {}

MailData::MailData(std::string subject, std::optional<std::vector<std::string>> recipients,
                   std::string message, const std::shared_ptr<FileLoggerManager>& files)
    : subject(std::move(subject)), recipients(std::move(recipients)), message(std::move(message)) {
    const auto urls = files->logFilePaths();
    if (!urls) {
        return;
    }
    // The attachments hold every line handed to the sink so far.
    files->flush();
    // Set to an empty list once paths exist, so "no log files known" (unset) stays distinct from
    // "none could be read" (empty).
    attachments.emplace();
    for (const auto& url : *urls) {
        const auto text = FileLoggerManager::readLogText(url);
        if (!text) {
            continue; // missing, unreadable or not a plain file
        }
        attachments->push_back(
            {std::vector<unsigned char>(text->begin(), text->end()), "text/plain", url.filename().string()});
    }
}

} // namespace brivane::logger
