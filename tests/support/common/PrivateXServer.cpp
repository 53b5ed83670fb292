/*
 * Owns an Xvfb process on a free display and the desktop clients started against it. It also
 * launches a copy of the running test binary on that display to run checks that need a real X
 * server. Clients, selection waits and children all address displayName(), so start() has to
 * succeed before they are used. The destructor stops the clients before the server. Child checks
 * become GoogleTest tests at run time through a test factory.
 */
#include "support/PrivateXServer.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

// Xlib last: its macros (None, Bool, Status...) clash with names above.
#include <X11/Xlib.h>

namespace brivane::test {

namespace {
QString socketPath(int display) {
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}
} // namespace

PrivateXServer::~PrivateXServer() {
    for (auto& client : clients_) {
        client->terminate();
        client->waitForFinished(5000);
    }
    clients_.clear();
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        xvfb_.waitForFinished(5000);
    }
}

bool PrivateXServer::xvfbInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool PrivateXServer::start(int firstDisplay, const QString& size) {
    // Spread parallel test processes over different numbers.
    for (int n = firstDisplay + static_cast<int>(getpid() % 50); n < firstDisplay + 250; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(socketPath(n))) {
            display_ = n;
            break;
        }
    }
    // A display_ that is still 0 means the search found no free number.
    if (display_ == 0) {
        return false;
    }
    xvfb_.start(QStringLiteral("Xvfb"), {displayName(), QStringLiteral("-screen"), QStringLiteral("0"), size,
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Xvfb having started as a process is not enough: clients can connect only once its socket
    // file appears.
    return xvfb_.waitForStarted() &&
           processEventsUntil([this] { return QFile::exists(socketPath(display_)); });
}

bool PrivateXServer::startClient(const QString& program, const QStringList& arguments) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName());
    client->setProcessEnvironment(env);
    // The client's errors reach the test output, while its standard output is discarded.
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->setStandardOutputFile(QProcess::nullDevice());
    client->start(program, arguments);
    if (!client->waitForStarted()) {
        return false;
    }
    clients_.push_back(std::move(client));
    return true;
}

void PrivateXServer::stopClients(const QString& program) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->program() == program) {
            (*it)->terminate();
            (*it)->waitForFinished(5000);
            // erase returns the next element, so the iterator stays valid while clients are
            // removed.
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

bool PrivateXServer::waitForSelectionOwner(const QString& name, int timeoutMs) const {
    // A separate Xlib connection, opened and closed here, only queries the owner, while the loop
    // keeps processing Qt events between polls.
    Display* display = XOpenDisplay(displayName().toLatin1().constData());
    if (display == nullptr) {
        return false;
    }
    const Atom selection = XInternAtom(display, name.toLatin1().constData(), False);
    // An owner of 0 means nobody holds the selection yet.
    const bool owned = processEventsUntil([&] { return XGetSelectionOwner(display, selection) != 0; },
                                          std::chrono::milliseconds(timeoutMs));
    XCloseDisplay(display);
    return owned;
}

bool PrivateXServer::startWindowManager() {
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() &&
           startClient(QStringLiteral("openbox"), {}) && waitForSelectionOwner(QStringLiteral("WM_S0"));
}

PrivateXServer::ChildResult PrivateXServer::runChild(const QString& gtestFilter, const QString& childFlag,
                                                     const QProcessEnvironment& additions) const {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(childFlag, QStringLiteral("1"));
    // Additions are inserted last, so they override DISPLAY, the platform or the flag when they
    // use the same key.
    for (const QString& key : additions.keys()) {
        env.insert(key, additions.value(key));
    }
    child.setProcessEnvironment(env);
    // Merged channels put the child's stdout and stderr together in output, which is read after
    // the child finished or the two-minute wait ran out.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    ChildResult result;
    result.finished = child.waitForFinished(120000);
    result.output = child.readAll();
    result.exitCode = child.exitCode();
    return result;
}

namespace {

class ChildCheck : public ::testing::Test {
  public:
    explicit ChildCheck(std::function<void()> check) : check_(std::move(check)) {}
    void TestBody() override { check_(); }

  private:
    std::function<void()> check_;
};

} // namespace

// The factory copies the stored check into each ChildCheck it makes, so the lambda keeps its own
// copy for every run of the test.
void PrivateXServer::registerChildCheck(const char* suite, const char* name, std::function<void()> check) {
    ::testing::RegisterTest(
        suite, name, nullptr, nullptr, __FILE__, __LINE__,
        [check = std::move(check)]() -> ::testing::Test* { return new ChildCheck(check); });
}

} // namespace brivane::test
