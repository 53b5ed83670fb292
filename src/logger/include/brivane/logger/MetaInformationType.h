#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brivane::logger {

// The facts the meta-information source can log, in the order it gathers them.
enum class MetaInformationType {
    identifier,
    compiler,
    version,
    buildNumber,
    modelType,
    currentOSVersion,
    upTime,
    language,
};

inline constexpr std::array<MetaInformationType, 8> kAllMetaInformationTypes{
    MetaInformationType::identifier,  MetaInformationType::compiler,  MetaInformationType::version,
    MetaInformationType::buildNumber, MetaInformationType::modelType, MetaInformationType::currentOSVersion,
    MetaInformationType::upTime,      MetaInformationType::language,
};

// The fact's key in the logged map, for example "CFBundleIdentifier" or "ModelType".
std::string_view metaInformationKey(MetaInformationType type) noexcept;
// The type whose key equals `key` exactly, letter case included, or nothing.
std::optional<MetaInformationType> metaInformationTypeFromKey(std::string_view key) noexcept;

} // namespace brivane::logger
