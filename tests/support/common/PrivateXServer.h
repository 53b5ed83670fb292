#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace brivane::test {

// An Xvfb of the test's own on a display number nobody uses, stopped with the object. Tests that
// need a real X server run their checks in a child copy of the test program on that display.
class PrivateXServer {
  public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    static bool xvfbInstalled();

    // Starts a server with one screen of `size` (e.g. "1024x768x24"), looking for a free display
    // from `firstDisplay` on. False when none could be started.
    bool start(int firstDisplay, const QString& size);
    QString displayName() const { return QStringLiteral(":%1").arg(display_); }

    // Starts a client of the desktop on the server (a window manager, a tray), stopped before the
    // server. False when it could not be started.
    bool startClient(const QString& program, const QStringList& arguments);
    // Stops the clients started with `program`, e.g. a tray to start it again in another colour.
    void stopClients(const QString& program);
    // Waits until some client owns the selection `name` ("WM_S0" for a window manager,
    // "_NET_SYSTEM_TRAY_S0" for a tray).
    bool waitForSelectionOwner(const QString& name, int timeoutMs = 10000) const;
    // Starts openbox and waits for it to manage the screen; false when it is not installed or
    // did not come up.
    bool startWindowManager();

    struct ChildResult {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };
    // Runs this test program again on the server with `gtestFilter`, `childFlag` set and the
    // environment additions, and waits for it.
    ChildResult runChild(const QString& gtestFilter, const QString& childFlag,
                         const QProcessEnvironment& additions = {}) const;

    // Registers `check` as the test `suite`.`name`. Call it in the child only (from a static
    // initialiser, when its flag is set), so that test discovery in the parent never lists it.
    static void registerChildCheck(const char* suite, const char* name, std::function<void()> check);

  private:
    int display_ = 0;
    QProcess xvfb_;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

} // namespace brivane::test
