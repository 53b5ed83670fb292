/*
 * Names the fourteen application events the notification source can observe, lists each case once
 * in declaration order, and converts a case to its own name, to the name it is posted under, and
 * back from its own name.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::logger {

// The application events that the hub's notification source can log.
enum class ApplicationCallbackType {
    // The cases stand in alphabetical order of their names, all "did" events before all "will"
    // events, and kAllApplicationCallbackTypes repeats that order.
    didBecomeActiveNotification,
    didChangeOcclusionStateNotification,
    didChangeScreenParametersNotification,
    didFinishLaunchingNotification,
    didFinishRestoringWindowsNotification,
    didHideNotification,
    didResignActiveNotification,
    didUnhideNotification,
    willBecomeActiveNotification,
    willFinishLaunchingNotification,
    willHideNotification,
    willResignActiveNotification,
    willTerminateNotification,
    willUnhideNotification,
};

// The size 14 must match the number of cases above; a case added to the enum but not here is
// missed by anything that walks this list.
inline constexpr std::array<ApplicationCallbackType, 14> kAllApplicationCallbackTypes{
    ApplicationCallbackType::didBecomeActiveNotification,
    ApplicationCallbackType::didChangeOcclusionStateNotification,
    ApplicationCallbackType::didChangeScreenParametersNotification,
    ApplicationCallbackType::didFinishLaunchingNotification,
    ApplicationCallbackType::didFinishRestoringWindowsNotification,
    ApplicationCallbackType::didHideNotification,
    ApplicationCallbackType::didResignActiveNotification,
    ApplicationCallbackType::didUnhideNotification,
    ApplicationCallbackType::willBecomeActiveNotification,
    ApplicationCallbackType::willFinishLaunchingNotification,
    ApplicationCallbackType::willHideNotification,
    ApplicationCallbackType::willResignActiveNotification,
    ApplicationCallbackType::willTerminateNotification,
    ApplicationCallbackType::willUnhideNotification,
};

// The case's own name, for example "didHideNotification".
std::string_view applicationCallbackTypeText(ApplicationCallbackType type) noexcept;
// Gives nothing when `text` is not one of the cases' own names.
std::optional<ApplicationCallbackType> applicationCallbackTypeFromText(std::string_view text) noexcept;

// The name the event is posted under, for example "NSApplicationDidHideNotification".
std::string applicationNotificationName(ApplicationCallbackType type);

} // namespace brivane::logger
