/*
 * Maps each meta information type to the fixed key used in the logged map, and a key back to its
 * type. The bundle keys are also the names under which program facts are looked up.
 */
#include "brivane/logger/MetaInformationType.h"

namespace brivane::logger {

std::string_view metaInformationKey(MetaInformationType type) noexcept {
    switch (type) {
    case MetaInformationType::identifier:
        return "CFBundleIdentifier";
    case MetaInformationType::compiler:
        return "DTCompiler";
    case MetaInformationType::version:
        return "CFBundleShortVersionString";
    case MetaInformationType::buildNumber:
        return "CFBundleVersion";
    case MetaInformationType::modelType:
        return "ModelType";
    case MetaInformationType::currentOSVersion:
        return "CurrentOSVersion";
    case MetaInformationType::upTime:
        return "UpTime";
    case MetaInformationType::language:
        return "Language";
    }
    // Reached only for a value outside the enumerators, and gives an empty key.
    return {};
}

std::optional<MetaInformationType> metaInformationTypeFromKey(std::string_view key) noexcept {
    // A linear search over every type; a key no type maps to yields nothing.
    for (auto type : kAllMetaInformationTypes) {
        if (metaInformationKey(type) == key) {
            return type;
        }
    }
    return std::nullopt;
}

} // namespace brivane::logger
