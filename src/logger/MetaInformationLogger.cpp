/*
 * Gathers facts about the program and machine from a provider and hands one formatted line to a
 * delegate. logMetaInformation widens an empty request to every type and takes a strong reference
 * to the delegate under the lock. It then builds the map with metaInformation and renders it with
 * describe as a bracketed list of quoted key-value pairs.
 */
#include "brivane/logger/MetaInformationLogger.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace brivane::logger {

namespace {

void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\0':
            out += "\\0";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(byte));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool contains(const std::vector<MetaInformationType>& types, MetaInformationType type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

MetaInformationLogger::MetaInformationLogger(std::shared_ptr<const MetaInformationProvider> provider)
    : provider_(std::move(provider)) {}

void MetaInformationLogger::setDelegate(std::weak_ptr<LogSourceDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void MetaInformationLogger::logMetaInformation(std::vector<MetaInformationType> types, Level level) {
    if (types.empty()) {
        // An empty request asks for every type.
        types.assign(kAllMetaInformationTypes.begin(), kAllMetaInformationTypes.end());
    }
    std::shared_ptr<LogSourceDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // The weak reference is locked under the mutex, but the logging happens outside it, so
        // setDelegate never waits on a slow delegate. A delegate already destroyed makes the call
        // do nothing.
        delegate = delegate_.lock();
    }
    if (!delegate) {
        return;
    }
    delegate->log("Meta information: " + describe(metaInformation(types)), level);
}

MetaInformationLogger::Map
MetaInformationLogger::metaInformation(const std::vector<MetaInformationType>& types) const {
    Map map;
    if (types.empty()) {
        return map;
    }
    // Gathered in the order of the types, not of the request.
    for (auto type : kAllMetaInformationTypes) {
        if (!contains(types, type)) {
            continue;
        }
        const std::string key(metaInformationKey(type));
        switch (type) {
        case MetaInformationType::identifier:
        case MetaInformationType::compiler:
        case MetaInformationType::version:
        case MetaInformationType::buildNumber:
            // The four bundle-backed types are looked up in the program facts under their own key.
            // A missing fact, or no facts at all, leaves the key out of the map.
            if (const auto info = provider_->bundleInfo()) {
                if (const auto found = info->find(key); found != info->end()) {
                    map[key] = found->second;
                }
            }
            break;
        case MetaInformationType::modelType:
            map[key] = provider_->modelIdentifier();
            break;
        case MetaInformationType::currentOSVersion:
            map[key] = provider_->operatingSystemVersion();
            break;
        case MetaInformationType::upTime:
            // An uptime of 1500000 microseconds is stored as "1500000 microseconds".
            map[key] = std::to_string(provider_->upTime().count()) + " microseconds";
            break;
        case MetaInformationType::language:
            // No language code leaves the key out of the map.
            if (auto code = provider_->languageCode()) {
                map[key] = std::move(*code);
            }
            break;
        }
    }
    return map;
}

std::string MetaInformationLogger::describe(const Map& map) {
    if (map.empty()) {
        // An empty map renders as "[:]" rather than "[]".
        return "[:]";
    }
    std::string out = "[";
    bool first = true;
    // The pairs appear in the map's own iteration order.
    for (const auto& [key, value] : map) {
        if (!first) {
            out += ", ";
        }
        first = false;
        appendQuoted(out, key);
        out += ": ";
        appendQuoted(out, value);
    }
    out += ']';
    return out;
}

} // namespace brivane::logger
