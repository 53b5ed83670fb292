#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

    struct ChildResult {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };
    // Runs this test program again on the server with `gtestFilter`, `childFlag` set and the
    // environment additions, and waits for it.
    ChildResult runChild(const QString& gtestFilter, const QString& childFlag,
                         const QProcessEnvironment& additions = {}) const;

  private:
    int display_ = 0;
    QProcess xvfb_;
};

} // namespace brivane::test
