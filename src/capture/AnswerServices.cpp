#include "capture/AnswerServices.h"

#include "capture/OpenAIAnswerStreamFactory.h"
#include "capture/RequestAnalytics.h"
#include "capture/SupabasePromptHistoryWriter.h"

namespace brivane::capture {

AnswerViewModel::Services AnswerServices::makeDefault() {
    AnswerViewModel::Services services;
    services.chat = std::make_shared<OpenAIAnswerStreamFactory>();
    // The one request-event sender of the program; it lives for the whole run, so nothing owns it here.
    services.events = std::shared_ptr<RequestEventSink>(std::shared_ptr<void>(), &RequestAnalytics::shared());
    services.history = std::make_shared<SupabasePromptHistoryWriter>();
    return services;
}

} // namespace brivane::capture
