#pragma once

#include <QObject>

class QScreen;

namespace brivane::app {

// Posts the application events Qt can see to the logging library's notification centre:
// activation, screens added, removed or changed, launch and quit.
class ApplicationEventsBridge final : public QObject {
    Q_OBJECT
  public:
    explicit ApplicationEventsBridge(QObject* parent = nullptr);

    // Qt has no "launching" signals; start-up calls these around its own work.
    static void postWillFinishLaunching();
    static void postDidFinishLaunching();

  private:
    void watchScreen(QScreen* screen);
};

} // namespace brivane::app
