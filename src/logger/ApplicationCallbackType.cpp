/*
 * Maps each ApplicationCallbackType to its text name and back, and builds the full notification
 * name that ApplicationNotificationCenter passes to observers.
 */
#include "brivane/logger/ApplicationCallbackType.h"

#include <cctype>

namespace brivane::logger {

std::string_view applicationCallbackTypeText(ApplicationCallbackType type) noexcept {
    using T = ApplicationCallbackType;
    switch (type) {
    case T::didBecomeActiveNotification:
        return "didBecomeActiveNotification";
    case T::didChangeOcclusionStateNotification:
        return "didChangeOcclusionStateNotification";
    case T::didChangeScreenParametersNotification:
        return "didChangeScreenParametersNotification";
    case T::didFinishLaunchingNotification:
        return "didFinishLaunchingNotification";
    case T::didFinishRestoringWindowsNotification:
        return "didFinishRestoringWindowsNotification";
    case T::didHideNotification:
        return "didHideNotification";
    case T::didResignActiveNotification:
        return "didResignActiveNotification";
    case T::didUnhideNotification:
        return "didUnhideNotification";
    case T::willBecomeActiveNotification:
        return "willBecomeActiveNotification";
    case T::willFinishLaunchingNotification:
        return "willFinishLaunchingNotification";
    case T::willHideNotification:
        return "willHideNotification";
    case T::willResignActiveNotification:
        return "willResignActiveNotification";
    case T::willTerminateNotification:
        return "willTerminateNotification";
    case T::willUnhideNotification:
        return "willUnhideNotification";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// A linear scan over kAllApplicationCallbackTypes. Matching is exact and case-sensitive, so
// unknown or differently cased text gives nullopt.
std::optional<ApplicationCallbackType> applicationCallbackTypeFromText(std::string_view text) noexcept {
    for (auto type : kAllApplicationCallbackTypes) {
        if (applicationCallbackTypeText(type) == text) {
            return type;
        }
    }
    return std::nullopt;
}

std::string applicationNotificationName(ApplicationCallbackType type) {
    std::string name(applicationCallbackTypeText(type));
    // Every listed enumerator has non-empty text, so name[0] exists. For example,
    // didHideNotification becomes NSApplicationDidHideNotification.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "NSApplication" + name;
}

} // namespace brivane::logger
