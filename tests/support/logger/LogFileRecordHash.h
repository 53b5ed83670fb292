#pragma once

#include "brivane/logger/LogFileRecord.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <string_view>

namespace brivane::logger {

// Records are equal by header, then body (LogFileRecord's own ==); their hash combines the header
// and then the body, so equal records hash alike.
inline std::size_t qHash(const LogFileRecord& record, std::size_t seed = 0) noexcept {
    return qHashMulti(seed, QByteArrayView(record.header), QByteArrayView(record.body));
}

} // namespace brivane::logger

template <> struct std::hash<brivane::logger::LogFileRecord> {
    std::size_t operator()(const brivane::logger::LogFileRecord& record) const noexcept {
        std::size_t seed = std::hash<std::string_view>{}(record.header);
        // The usual combine step: the body's hash folded into the header's.
        seed ^=
            std::hash<std::string_view>{}(record.body) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
