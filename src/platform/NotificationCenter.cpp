/*
 * Keeps a mutex-guarded list of observers with ids and hands each post to the observers whose name
 * matches or is empty. A post made on the centre's own thread is delivered at once; a post from
 * another thread is queued to the centre's thread. Delivery first copies the matching observers
 * under the lock and then calls their handlers without it, checking each one again so that
 * removals made during delivery take effect. Observers bound to a context are dropped when that
 * context emits destroyed.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace brivane::platform {

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers may still be removed while the program shuts down.
    static NotificationCenter* center = [] {
        auto* made = new NotificationCenter();
        // A centre made before the application exists stays on the thread that made it.
        if (QCoreApplication::instance() && made->thread() != QCoreApplication::instance()->thread()) {
            made->moveToThread(QCoreApplication::instance()->thread());
        }
        return made;
    }();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name, QObject* context,
                                                               Handler handler) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so removing a stale id cannot hit a later observer.
    const ObserverId id = nextId_++;
    observers_.push_back({id, name, context != nullptr, context, std::move(handler)});
    if (context) {
        // A direct connection removes the observer on the destroying thread while the context is
        // still being destroyed, without waiting for an event loop.
        connect(context, &QObject::destroyed, this, [this, id] { removeObserver(id); },
                Qt::DirectConnection);
    }
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const Observer& observer) { return observer.id == id; });
}

void NotificationCenter::removeObservers(const QObject* context) {
    if (!context) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [context](const Observer& observer) {
        return observer.hasContext && observer.context.data() == context;
    });
}

void NotificationCenter::post(const QString& name, QObject* sender, const QVariantMap& userInfo) {
    Notification notification{name, sender, userInfo};
    if (QThread::currentThread() == thread()) {
        deliver(notification);
    } else {
        // The notification is captured by copy, so the caller's values may be gone before the
        // queued call runs on the centre's thread.
        QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
    }
}

int NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(observers_.size());
}

bool NotificationCenter::isRegistered(ObserverId id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [id](const Observer& observer) { return observer.id == id; });
}

void NotificationCenter::deliver(const Notification& notification) {
    // A copy, so handlers may add or remove observers while this runs.
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Observer& observer : observers_) {
            if (observer.name.isEmpty() || observer.name == notification.name) {
                matching.push_back(observer);
            }
        }
    }
    // Handlers run without the lock held, so they may add or remove observers without deadlocking
    // on the non-recursive mutex.
    for (const Observer& observer : matching) {
        // This skips an observer that an earlier handler in this loop removed, or one whose
        // context is already gone.
        if (!isRegistered(observer.id) || (observer.hasContext && !observer.context)) {
            continue;
        }
        if (observer.handler) {
            observer.handler(notification);
        }
    }
}

} // namespace brivane::platform
