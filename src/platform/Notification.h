#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace brivane::platform {

// One posted notification: its name, who posted it (may be none) and any extra values.
struct Notification {
    QString name;
    QPointer<QObject> sender;
    QVariantMap userInfo;
};

} // namespace brivane::platform
