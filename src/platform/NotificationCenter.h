#pragma once

#include "platform/Notification.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace brivane::platform {

// Named notifications inside the program, delivered on the main thread.
//
// A post from the main thread reaches the observers at once, in the order they were added; a post
// from another thread is handed to the main thread and delivered there. An observer added with a
// context object is dropped when that object is destroyed; removeObserver() drops one at any time,
// also while a notification is being delivered (it then gets no further calls).
class NotificationCenter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    explicit NotificationCenter(QObject* parent = nullptr);

    // The program's one centre; made on first use and bound to the main thread.
    static NotificationCenter& defaultCenter();

    // Observes notifications of that name; an empty name observes every notification.
    ObserverId addObserver(const QString& name, QObject* context, Handler handler);
    void removeObserver(ObserverId id);
    // Drops every observer added with that context.
    void removeObservers(const QObject* context);

    void post(const QString& name, QObject* sender = nullptr, const QVariantMap& userInfo = {});

    int observerCount() const;

private:
    struct Observer {
        ObserverId id;
        QString name;
        bool hasContext;
        QPointer<QObject> context;
        Handler handler;
    };

    void deliver(const Notification& notification);
    bool isRegistered(ObserverId id) const;

    mutable std::mutex mutex_;
    std::vector<Observer> observers_;
    ObserverId nextId_ = 1;
};

} // namespace brivane::platform
