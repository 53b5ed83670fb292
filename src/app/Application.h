#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace brivane::app {

class AppComponents;
class AppDelegate;
class ApplicationEventsBridge;

// The application object: makes the program's components and the delegate over them and, once
// the event loop runs, lets the delegate finish launching.
class Application final : public QObject {
    Q_OBJECT
  public:
    explicit Application(QObject* parent = nullptr);
    ~Application() override;

    AppDelegate& delegate() const noexcept { return *delegate_; }

    // Registers the log's sinks and says that launching will finish, then queues the end of
    // launching behind the event loop's start.
    void start();

  private:
    // Set before anything can write the user defaults: what a damaged file's copy is (for the log).
    std::optional<QString> settingsDamage_;
    std::unique_ptr<ApplicationEventsBridge> events_;
    std::unique_ptr<AppComponents> components_;
    std::unique_ptr<AppDelegate> delegate_;
};

} // namespace brivane::app
