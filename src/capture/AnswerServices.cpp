#include "capture/AnswerServices.h"

#include "account/AuthManager.h"
#include "capture/OpenAIAnswerStreamFactory.h"
#include "capture/RequestAnalytics.h"
#include "capture/SupabasePromptHistoryWriter.h"
#include "platform/AnalyticsClient.h"

namespace brivane::capture {

AnswerViewModel::Services AnswerServices::makeDefault() {
    AnswerViewModel::Services services;
    services.chat = std::make_shared<OpenAIAnswerStreamFactory>();
    services.events = std::make_shared<RequestAnalytics>(platform::AnalyticsClient::shared(),
                                                         []() -> std::optional<QString> {
                                                             if (auto user = account::AuthManager::shared().currentUser()) {
                                                                 return user->email;
                                                             }
                                                             return std::nullopt;
                                                         });
    services.history = std::make_shared<SupabasePromptHistoryWriter>();
    return services;
}

} // namespace brivane::capture
