#pragma once

#include "brivane/logger/AttachmentData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger {

class FileLoggerManager;

// A mail about the logs, with every readable log file attached as text.
struct MailData {
    MailData(std::string subject, std::optional<std::vector<std::string>> recipients, std::string message,
             const std::shared_ptr<FileLoggerManager>& files);
    MailData(std::string subject, std::optional<std::vector<std::string>> recipients, std::string message);

    std::string subject;
    std::optional<std::vector<std::string>> recipients;
    std::string message;
    std::optional<std::vector<AttachmentData>> attachments;
};

} // namespace brivane::logger
