#include "brivane/logger/MailData.h"

#include "brivane/logger/FileLoggerManager.h"

#include <fstream>
#include <iterator>

namespace brivane::logger {

MailData::MailData(std::string subject, std::optional<std::vector<std::string>> recipients, std::string message)
    : MailData(std::move(subject), std::move(recipients), std::move(message), FileLoggerManager::shared()) {}

MailData::MailData(std::string subject, std::optional<std::vector<std::string>> recipients, std::string message,
                   const std::shared_ptr<FileLoggerManager>& files)
    : subject(std::move(subject)), recipients(std::move(recipients)), message(std::move(message)) {
    const auto urls = files->logFilesUrls();
    if (!urls) {
        return;
    }
    attachments.emplace();
    for (const auto& url : *urls) {
        std::ifstream in(url, std::ios::binary);
        if (!in) {
            continue;
        }
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        attachments->push_back({std::move(data), "text/plain", url.filename().string()});
    }
}

} // namespace brivane::logger
