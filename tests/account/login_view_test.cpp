// The login form in its window: the form's validity and focus rules, the keys, the progress
// indicator, the error line and closing the window on success, against the loopback fake backend.
#include "account/LoginView.h"
#include "account/LoginViewModel.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/RecordingLogSink.h"
#include "ui/BusyIndicator.h"
#include "ui/WindowPlacement.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using brivane::account::LoginView;
using brivane::account::LoginViewModel;
using brivane::test::FakeAuth;
using brivane::test::processEventsUntil;
using brivane::test::RecordingLogSink;

class LoginViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A window of the login window's size holding the form, as the program shows it.
        window = new QWidget(nullptr, Qt::Window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new LoginView(window, new LoginViewModel(*auth.manager));
        layout->addWidget(view);
        window->setFixedSize(348, 592);
        brivane::ui::WindowPlacement::bringForward(*window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void TearDown() override { delete window; }

    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
        // clear() is not an edit; make the model follow it for empty texts.
        if (text.isEmpty()) {
            emit field->textEdited(QString());
        }
    }

    std::size_t tokenRequests() const { return auth.backend.requestsTo("POST /auth/v1/token").size(); }

    FakeAuth auth;
    QWidget* window = nullptr;
    LoginView* view = nullptr;
};

TEST_F(LoginViewTest, ButtonIsEnabledExactlyWhenBothTextsAreNonEmpty) {
    struct Case {
        QString email;
        QString password;
        bool valid;
    };
    const Case cases[] = {
        {"", "", false},
        {"alice@example.com", "", false},
        {"", "secret", false},
        {"alice@example.com", "secret", true},
        {"not an address", "secret", true}, // no check of the address's form
        {" ", "   ", true},                 // blanks count as text
    };
    for (const Case& c : cases) {
        // GIVEN the texts typed into the form
        type(view->emailField(), c.email);
        type(view->passwordField(), c.password);

        // THEN the form's validity and the button follow
        EXPECT_EQ(view->viewModel().isValid(), c.valid)
            << c.email.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(view->signInButton()->isEnabled(), c.valid) << c.email.toStdString();
    }
}

TEST_F(LoginViewTest, HeaderIconIsFramed100WithABlackShadowWithoutOffset) {
    // GIVEN the window just shown
    // WHEN its header icon is looked up (the one 100 x 100 label)
    QLabel* icon = nullptr;
    for (QLabel* label : view->findChildren<QLabel*>()) {
        if (label->minimumSize() == QSize(100, 100) && label->maximumSize() == QSize(100, 100)) {
            icon = label;
        }
    }

    // THEN it carries a shadow of black at opacity 0.33 straight below it
    ASSERT_NE(icon, nullptr);
    const auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(icon->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->offset(), QPointF(0, 0));
    EXPECT_EQ(shadow->color().rgb() & 0xFFFFFFu, 0u);
    EXPECT_NEAR(shadow->color().alphaF(), 0.33, 0.01);
    EXPECT_GT(shadow->blurRadius(), 0.0);
}

TEST_F(LoginViewTest, FocusStartsInTheEmailFieldAndReturnMovesOn) {
    // GIVEN the window just shown
    // THEN the e-mail field has the focus
    EXPECT_TRUE(view->emailField()->hasFocus());

    // WHEN Return is pressed in the e-mail field
    QTest::keyClick(view->emailField(), Qt::Key_Return);

    // THEN the focus moves to the password field and nothing is sent
    EXPECT_TRUE(view->passwordField()->hasFocus());
    EXPECT_EQ(tokenRequests(), 0U);

    // AND after closing and reopening, the focus is back in the e-mail field
    window->close();
    brivane::ui::WindowPlacement::bringForward(*window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(view->emailField()->hasFocus());
}

TEST_F(LoginViewTest, CtrlReturnIgnoresAnInvalidFormButReturnInThePasswordFieldSends) {
    // GIVEN an e-mail address without a password
    type(view->emailField(), "alice@example.com");

    // WHEN Ctrl+Return is pressed
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();

    // THEN nothing is sent
    EXPECT_FALSE(view->viewModel().isLoading());
    EXPECT_EQ(tokenRequests(), 0U);

    // WHEN Return is pressed in the (empty) password field
    QTest::keyClick(view->passwordField(), Qt::Key_Return);

    // THEN an attempt starts with the texts as they are, and the backend's refusal shows the error line
    EXPECT_TRUE(view->viewModel().isLoading());
    ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel().isLoading(); }));
    EXPECT_EQ(tokenRequests(), 1U);
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_EQ(view->errorLabel()->text(), "Failed to sign in.");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(LoginViewTest, WrongPasswordShowsTheErrorAndLogsWithoutThePassword) {
    // GIVEN a log recorder and a wrong password
    auto log = RecordingLogSink::attach();
    type(view->emailField(), "alice@example.com");
    type(view->passwordField(), "wrong-horse-battery");

    // WHEN the button is clicked
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);

    // THEN while loading, the fields and the button are disabled and the indicator shows
    ASSERT_TRUE(view->viewModel().isLoading());
    EXPECT_FALSE(view->emailField()->isEnabled());
    EXPECT_FALSE(view->passwordField()->isEnabled());
    EXPECT_FALSE(view->signInButton()->isEnabled());
    EXPECT_TRUE(view->progressIndicator()->isVisible());

    // AND the indicator is a small circular one (square, not a bar)
    const QWidget* indicator = view->progressIndicator();
    EXPECT_FALSE(indicator->inherits("QProgressBar"));
    EXPECT_EQ(indicator->width(), indicator->height());
    EXPECT_LE(indicator->width(), 32);
    EXPECT_LE(indicator->height(), view->signInButton()->height());
    EXPECT_TRUE(view->progressIndicator()->isSpinning());

    // AND afterwards the error line reads "Failed to sign in.", the texts are kept, the form is enabled
    ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel().isLoading(); }));
    EXPECT_EQ(view->viewModel().error(), std::optional<QString>("Failed to sign in."));
    EXPECT_EQ(view->emailField()->text(), "alice@example.com");
    EXPECT_EQ(view->passwordField()->text(), "wrong-horse-battery");
    EXPECT_TRUE(view->signInButton()->isEnabled());
    EXPECT_FALSE(view->progressIndicator()->isVisible());
    EXPECT_FALSE(view->progressIndicator()->isSpinning());
    EXPECT_TRUE(window->isVisible());

    // AND one error line carries the backend's text but never the password
    const auto failures = log->linesContaining("Failed to sign in: ");
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_GT(failures[0].size(), std::string("Failed to sign in: ").size());
    for (const auto& [line, level] : log->lines()) {
        EXPECT_EQ(line.find("wrong-horse-battery"), std::string::npos) << line;
    }

    // AND editing a field does not clear the error line
    QTest::keyClicks(view->passwordField(), "x");
    EXPECT_TRUE(view->errorLabel()->isVisible());
}

TEST_F(LoginViewTest, SignInThatSucceedsWhileTheLookupFailsKeepsTheWindowOpenWithTheUserSet) {
    // GIVEN a sign-in answered with a session about to run out, whose renewal then fails
    const std::string access = auth.backend.issueAccessToken(FakeAuth::kAlice.id, std::chrono::seconds(10));
    auth.backend.scriptNext(
        "POST /auth/v1/token",
        {200, R"({"access_token":")" + access +
                  R"(","token_type":"bearer","expires_in":10,"refresh_token":"r-1","user":{"id":")" +
                  FakeAuth::kAlice.id + R"(","email":")" + *FakeAuth::kAlice.email + R"("}})"});
    auth.backend.scriptNext("POST /auth/v1/token", {503, "<html>Service Unavailable</html>", "text/html"});
    auto log = RecordingLogSink::attach();
    type(view->emailField(), QString::fromStdString(*FakeAuth::kAlice.email));
    type(view->passwordField(), QString::fromStdString(FakeAuth::kAlice.password));

    // WHEN the button is clicked and both steps have run
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel().error().has_value(); }));

    // THEN the window stays open with "Failed to sign in.", the form is enabled again, the failure is
    // logged, and the user of the sign-in is current all the same
    EXPECT_EQ(view->errorLabel()->text(), "Failed to sign in.");
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(view->viewModel().isLoading());
    EXPECT_TRUE(view->signInButton()->isEnabled());
    EXPECT_EQ(log->linesContaining("Failed to sign in: ").size(), 1U);
    ASSERT_TRUE(auth.manager->currentUser().has_value());
    EXPECT_EQ(auth.manager->currentUser()->uid, FakeAuth::kAliceUid);
    EXPECT_EQ(auth.backend.requestsTo("POST /auth/v1/token").size(), 2U);
}

TEST_F(LoginViewTest, SuccessfulSignInClosesTheWindowAndKeepsTheForm) {
    // GIVEN the right credentials, a log recorder and standard output captured
    auto log = RecordingLogSink::attach();
    type(view->emailField(), QString::fromStdString(*FakeAuth::kAlice.email));
    type(view->passwordField(), QString::fromStdString(FakeAuth::kAlice.password));
    testing::internal::CaptureStdout();

    // WHEN Ctrl+Return is pressed
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);

    // THEN the window closes once the user is looked up, and the user is current
    const bool closed = processEventsUntil([&] { return !window->isVisible(); });
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    ASSERT_TRUE(auth.manager->currentUser().has_value());
    EXPECT_EQ(auth.manager->currentUser()->uid, FakeAuth::kAliceUid);
    EXPECT_FALSE(view->viewModel().error().has_value());

    // AND standard output shows the lookup and then the upper-case id, which the info log repeats
    const std::string userLine = "User id: " + FakeAuth::kAliceUid.toStdString();
    const auto loading = printed.find("Loading current user....\n");
    ASSERT_NE(loading, std::string::npos) << printed;
    EXPECT_NE(printed.find(userLine + "\n", loading), std::string::npos) << printed;
    const auto logged = log->linesContaining(userLine);
    ASSERT_EQ(logged.size(), 1U);
    for (const auto& [line, level] : log->lines()) {
        if (line.find(userLine) != std::string::npos) {
            EXPECT_EQ(level, brivane::logger::Level::info);
        }
    }

    // WHEN the window is brought back (the program keeps it for the whole run)
    brivane::ui::WindowPlacement::bringForward(*window);

    // THEN it shows the same texts
    EXPECT_EQ(view->emailField()->text(), QString::fromStdString(*FakeAuth::kAlice.email));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
