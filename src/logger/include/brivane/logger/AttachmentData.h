#pragma once

#include <string>
#include <vector>

namespace brivane::logger {

// One file attached to a mail about the logs.
struct AttachmentData {
    std::vector<unsigned char> data;
    std::string mimeType;
    std::string fileName;
};

} // namespace brivane::logger
