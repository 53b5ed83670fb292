#pragma once

#include <QString>
#include <QVariantMap>

namespace brivane::services {

// Logs one usage-analytics event by name with its parameters. Never fails towards the caller:
// whatever happens to the event afterwards is the logger's business.
class AnalyticsEventLogger {
  public:
    virtual ~AnalyticsEventLogger() = default;
    virtual void logEvent(const QString& name, const QVariantMap& parameters) = 0;
};

} // namespace brivane::services
