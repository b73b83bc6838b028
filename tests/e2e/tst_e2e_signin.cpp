/*
 * Drives the whole app on a devserver seeded with demo accounts through phone sign-in, from the
 * empty phone field to the screen the account lands on, and checks the visible items, keyboard
 * focus, accessibility and recorded analytics along the way. One devserver is started in
 * initTestCase and shared by every test. Each test builds its own AppHarness, so each starts
 * signed out at the login screen. The first test signs in a demo account and lands on the Messages
 * tab. The second signs in through accessible press actions. The third uses a number the server
 * has not seen, sends a wrong code first, and ends on onboarding.
 */
#include "app/AppServices.h"
#include "chat/ui/AlertDialogStore.h"
#include "core/analytics/AnalyticsSink.h"
#include "core/session/AuthStore.h"
#include "frame/Router.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;
using e2e::AppHarness;

namespace {

// Used for every wait that includes a round trip to the devserver; purely local UI changes use the
// shorter default QTRY timeout.
constexpr int kNetworkTimeoutMs = AppHarness::kNetworkTimeoutMs;

} // namespace

class TstE2eSignIn : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so the server and its seeded data are shared. The non-empty
    // check matters because the tests read demoPhoneNumbers().first() and .last().
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY(!m_server.demoPhoneNumbers().isEmpty());
    }

    // Runs before each test function, so any QML warning during a test fails that test.
    void init() { e2e::failOnQmlWarnings(); }

    void demoAccountSignsInToTheMessagesTab()
    {
        AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl()), QString());

        // Signed out: the guard sends the start page to sign-in.
        QTRY_COMPARE(app.services().router().currentPath(), QStringLiteral("/login"));
        QQuickItem *phoneField = nullptr;
        // waitVisible is used instead of visible() because the login screen appears only after the
        // startup overlay and the guard's redirect.
        phoneField = app.waitVisible(QStringLiteral("loginPhoneField"), kNetworkTimeoutMs);
        QVERIFY2(phoneField, qPrintable(app.dumpTree()));
        // Focus is polled rather than checked once, since it may land on the field after the field
        // is already visible.
        QTRY_VERIFY2(phoneField->hasActiveFocus(), qPrintable(app.dumpTree()));
        QVERIFY(!app.visible(QStringLiteral("startupOverlay")));
        QVERIFY(!app.visible(QStringLiteral("loginOtpStep")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-phone-empty")).isEmpty());

        // The country picker: search, pick Hong Kong, then China mainland again.
        QQuickItem *areaButton = app.visible(QStringLiteral("loginAreaCode"));
        QVERIFY(areaButton);
        // The field starts on the China mainland code, which is why the test can return to it at
        // the end of the picker steps.
        QCOMPARE(areaButton->property("text").toString(), QStringLiteral("+86"));
        QVERIFY(app.click(areaButton));
        QQuickItem *search = nullptr;
        // The assignment sits inside QTRY_VERIFY so each retry looks the item up again. When the
        // loop ends, search holds the item that was found.
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        QTRY_VERIFY(search->hasActiveFocus());
        QQuickItem *picker = app.item(QStringLiteral("countryPicker"));
        QVERIFY(picker);
        // Screenshots and row lookups wait for the sheet to finish sliding in, so that nothing is
        // caught mid-animation.
        QTRY_COMPARE(picker->property("progress").toReal(), 1.0); // slid all the way up
        // The selected code is ticked on China's row, which the zh-CN order puts under "Z".
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-country-picker")).isEmpty());
        app.typeText(QStringLiteral("+852"));
        QQuickItem *hongKong = nullptr;
        // Rows are named by region code; searching "+852" must leave Hong Kong's row and filter
        // China's out.
        QTRY_VERIFY((hongKong = app.visible(QStringLiteral("countryRow_HK"))) != nullptr);
        QTRY_VERIFY(!app.visible(QStringLiteral("countryRow_CN")));
        QVERIFY(!app.visible(QStringLiteral("countryPickerEmpty")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-country-picker-search")).isEmpty());
        QVERIFY(app.click(hongKong));
        QTRY_COMPARE(areaButton->property("text").toString(), QStringLiteral("+852"));
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));

        QVERIFY(app.click(areaButton));
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        // Without this reset, the "+852" typed earlier would still filter the list.
        QCOMPARE(search->property("text").toString(), QString()); // the query is reset on opening
        QTRY_VERIFY(search->hasActiveFocus());
        app.typeText(QStringLiteral("zzzz-nothing"));
        QTRY_VERIFY(app.visible(QStringLiteral("countryPickerEmpty")) != nullptr);
        // Escape is checked with a query that matches no row, so closing works even while the
        // empty-state item is showing.
        app.pressKey(Qt::Key_Escape); // Escape closes the sheet without a choice
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));
        QCOMPARE(areaButton->property("text").toString(), QStringLiteral("+852"));

        QVERIFY(app.click(areaButton));
        QTRY_VERIFY((search = app.visible(QStringLiteral("countryPickerSearch"))) != nullptr);
        QTRY_VERIFY(search->hasActiveFocus());
        app.typeText(QStringLiteral("+86"));
        QQuickItem *china = nullptr;
        QTRY_VERIFY((china = app.visible(QStringLiteral("countryRow_CN"))) != nullptr);
        QVERIFY(app.click(china));
        QTRY_COMPARE(areaButton->property("text").toString(), QStringLiteral("+86"));
        QTRY_VERIFY(!app.visible(QStringLiteral("countryPickerSearch")));

        // The number, typed into the focused field; "Get code" opens only at 11 digits.
        QTRY_VERIFY2(phoneField->hasActiveFocus(), qPrintable(app.dumpTree()));
        const QString phone = m_server.demoPhoneNumbers().first();
        // The steps below rely on exactly 11 digits. Typing 10 leaves "Get code" disabled. Typing
        // the 11th digit plus an extra "9" sends 12 keystrokes, but the field keeps 11, so it
        // equals phone.
        QCOMPARE(phone.size(), 11);
        QQuickItem *getCode = app.visible(QStringLiteral("loginGetCode"));
        QVERIFY(getCode);
        app.typeText(phone.left(phone.size() - 1));
        QCOMPARE(phoneField->property("text").toString(), phone.left(phone.size() - 1));
        QVERIFY(!getCode->isEnabled());
        // Return must not submit while the number is short, so the phone step is still on screen
        // afterwards.
        app.pressKey(Qt::Key_Return); // refused while the number is short
        QVERIFY(app.visible(QStringLiteral("loginPhoneStep")));
        app.typeText(phone.right(1) + QStringLiteral("9")); // a twelfth digit is refused
        QCOMPARE(phoneField->property("text").toString(), phone);
        QTRY_VERIFY(getCode->isEnabled());
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-phone-filled")).isEmpty());
        app.pressKey(Qt::Key_Return); // Enter submits the step

        // The code step.
        QQuickItem *cells = nullptr;
        // The code step appears only after the send-code request returns, hence the network
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT((cells = app.visible(QStringLiteral("loginOtpCells"))) != nullptr, kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("loginPhoneStep")));
        QQuickItem *masked = app.visible(QStringLiteral("loginMaskedPhone"));
        QVERIFY(masked);
        // The first 3 and last 4 digits are kept and the 4 middle digits are masked. For example,
        // 13912345678 is shown as "+86 139****5678".
        QCOMPARE(
            masked->property("text").toString(), QStringLiteral("+86 %1****%2").arg(phone.left(3), phone.right(4)));
        QQuickItem *resend = app.visible(QStringLiteral("loginResend"));
        QVERIFY(resend);
        const QString resendText = resend->property("text").toString();
        // Either of two consecutive seconds is accepted, so one countdown tick between the send
        // and this read does not fail the check.
        QVERIFY2(resendText.contains(QLatin1String("59")) || resendText.contains(QLatin1String("58")),
            qPrintable(resendText));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = app.visible(QStringLiteral("cellsField"))) != nullptr);
        QTRY_VERIFY(field->hasActiveFocus());
        // With only part of the code typed, the cells hold those three digits and submit stays
        // disabled. The remaining digits are typed after the screenshot.
        app.typeText(m_server.otp().left(3));
        QCOMPARE(cells->property("value").toString(), m_server.otp().left(3));
        QQuickItem *submit = app.visible(QStringLiteral("loginSubmit"));
        QVERIFY(submit);
        QVERIFY(!submit->isEnabled());
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-code")).isEmpty());
        app.typeText(m_server.otp().mid(3));
        QTRY_VERIFY(submit->isEnabled());
        QVERIFY(app.click(submit));

        // Signed in with the seeded island: the Messages tab, whatever its screen shows yet.
        QTRY_COMPARE_WITH_TIMEOUT(app.services().authStore().status(), QStringLiteral("authed"), kNetworkTimeoutMs);
        QVERIFY(app.services().authStore().session());
        QVERIFY(!app.services().authStore().session()->spaces.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(app.services().router().currentPath(), QStringLiteral("/"), kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("tabBar")) != nullptr, kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible(QStringLiteral("startupOverlay")), kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("phoneLoginScreen")));
        // Depth 1 means the sign-in screens were replaced rather than left underneath the Messages
        // tab.
        QCOMPARE(app.services().router().depth(), 1);
        QQuickItem *messagesTab = app.visible(QStringLiteral("tab_index"));
        QVERIFY(messagesTab);
        QVERIFY(messagesTab->property("focused").toBool());
        QQuickItem *meTab = app.visible(QStringLiteral("tab_me"));
        QVERIFY(meTab);
        QVERIFY(!meTab->property("focused").toBool());
        // A tab that is not in the bar has no item at all, not merely a hidden one.
        QVERIFY(!app.item(QStringLiteral("tab_space"))); // reachable only by address
        QVERIFY(!app.saveScreenshot(QStringLiteral("messages-tab")).isEmpty());

        // The events of the way in, in order.
        QStringList names;
        // Only the names are collected, in recorded order, for the ordering check below.
        for (const auto &event : std::as_const(app.analytics().events)) {
            names.append(event.name);
        }
        const char *expected[] = {"app_interactive_ready", "login_page_show", "login_otp_send_click",
            "login_otp_send_result", "login_otp_page_show", "login_otp_verify_click", "login_otp_verify_result",
            "login_success", "login_dispatch"};
        // Each expected name is searched from just after the previous match. Other events may
        // therefore come between them, but none may come earlier. For example, with names [a, x,
        // b] and expected a, b: a is found at 0, and b is searched from 1 and found at 2. A
        // missing name gives -1, which fails at > previous.
        qsizetype previous = -1;
        for (const char *name : expected) {
            const qsizetype at = names.indexOf(QLatin1String(name), previous + 1);
            QVERIFY2(at > previous,
                qPrintable(QStringLiteral("%1 missing or out of order in %2").arg(name, names.join(','))));
            previous = at;
        }
        // The most recent login_dispatch is used, since the event list spans the whole session.
        const QJsonObject dispatch = app.analytics().propsOf(QStringLiteral("login_dispatch")).last();
        QCOMPARE(dispatch.value("target").toString(), QStringLiteral("/"));
        QCOMPARE(dispatch.value("is_new_user").toBool(), false);
        // No secret reaches an event.
        for (const auto &event : std::as_const(app.analytics().events)) {
            // Each event's props are serialised to JSON text, so the code is caught in any field
            // or nested value, not only in top-level strings.
            const QByteArray text = QJsonDocument(event.props).toJson();
            QVERIFY2(!text.contains(m_server.otp().toUtf8()), qPrintable(event.name));
        }

        // Switching tabs keeps one screen; the alert host shows over everything.
        QVERIFY(app.click(meTab));
        QTRY_COMPARE(app.services().router().currentPath(), QStringLiteral("/me"));
        QTRY_VERIFY(meTab->property("focused").toBool());
        QVERIFY(!messagesTab->property("focused").toBool());
        QCOMPARE(app.services().router().depth(), 1);
        // The alert is raised straight through the store, so this checks only the host's rendering
        // and focus, not what would trigger it in the product.
        app.services().alerts().showAlert(
            QStringLiteral("Leave this island?"), QStringLiteral("Your chats stay with your partner."));
        QTRY_VERIFY(app.visible(QStringLiteral("alertCard")) != nullptr);
        QQuickItem *headline = app.visible(QStringLiteral("alertHeadline"));
        QVERIFY(headline);
        QCOMPARE(headline->property("text").toString(), QStringLiteral("Leave this island?"));
        QQuickItem *ok = app.visible(QStringLiteral("alertButton0"));
        QVERIFY(ok);
        QTRY_VERIFY(ok->hasActiveFocus());
        QVERIFY(!app.saveScreenshot(QStringLiteral("alert-dialog")).isEmpty());
        app.pressKey(Qt::Key_Escape); // the only button is the one Escape presses
        QTRY_VERIFY(!app.visible(QStringLiteral("alertCard")));
    }

    // Signing in and moving between tabs the way a screen reader does: the buttons are pressed
    // through their accessible press action, the step that is not shown is reported as not shown,
    // and going back to the Messages tab finds the same list (not a new one).
    void screenReaderSignsInAndSwitchesTabs()
    {
        // This test has its own harness, so it starts signed out. It uses the last demo number,
        // which is the same as the first if only one is seeded.
        AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl()), QString());
        QQuickItem *phoneField = app.waitVisible(QStringLiteral("loginPhoneField"), kNetworkTimeoutMs);
        QVERIFY2(phoneField, qPrintable(app.dumpTree()));
        QTRY_VERIFY(phoneField->hasActiveFocus());
        QQuickItem *submit = app.item(QStringLiteral("loginSubmit"));
        QVERIFY(submit);
        // Before the phone step is done, the submit button exists in the tree but must be reported
        // as not shown.
        QVERIFY(!AppHarness::accessiblyShown(submit)); // the code step is not shown yet

        const QString phone = m_server.demoPhoneNumbers().last();
        app.typeText(phone);
        QQuickItem *getCode = app.visible(QStringLiteral("loginGetCode"));
        QVERIFY(getCode);
        QTRY_VERIFY(getCode->isEnabled());
        QVERIFY(AppHarness::accessiblyShown(getCode));
        // The accessible name must match the visible label, so a reader announces what is drawn.
        QCOMPARE(AppHarness::accessibleText(getCode), getCode->property("label").toString());
        QVERIFY(app.press(getCode));
        QQuickItem *field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = app.visible(QStringLiteral("cellsField"))) != nullptr, kNetworkTimeoutMs);
        QVERIFY(!AppHarness::accessiblyShown(getCode)); // the phone step is gone for the reader too
        QVERIFY(AppHarness::accessiblyShown(submit));
        QTRY_VERIFY(field->hasActiveFocus());
        app.typeText(m_server.otp());
        QTRY_VERIFY(submit->isEnabled());
        QVERIFY(app.press(submit));
        QTRY_COMPARE_WITH_TIMEOUT(app.services().authStore().status(), QStringLiteral("authed"), kNetworkTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(app.services().router().currentPath(), QStringLiteral("/"), kNetworkTimeoutMs);

        QQuickItem *list = app.waitVisible(QStringLiteral("conversationListView"), kNetworkTimeoutMs);
        QVERIFY2(list, qPrintable(app.dumpTree()));
        // Exactly one show event is recorded once the list appears. It is compared again after the
        // tab round trip.
        QTRY_COMPARE(app.analytics().propsOf(QStringLiteral("chat_conversation_list_show")).size(), 1);
        QQuickItem *missionsTab = app.visible(QStringLiteral("tab_missions"));
        QVERIFY(missionsTab);
        QCOMPARE(AppHarness::accessibleText(missionsTab), missionsTab->property("text").toString());
        QVERIFY(app.press(missionsTab));
        QTRY_COMPARE(app.services().router().currentPath(), QStringLiteral("/missions"));
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(app.press(app.visible(QStringLiteral("tab_index"))));
        QTRY_COMPARE(app.services().router().currentPath(), QStringLiteral("/"));
        // Comparing the pointer proves the same list item came back, not an equal new one.
        QTRY_COMPARE(app.visible(QStringLiteral("conversationListView")), list); // the same list, kept
        // The count is unchanged, so returning to the tab did not record a second show.
        QCOMPARE(app.analytics().propsOf(QStringLiteral("chat_conversation_list_show")).size(), 1);
    }

    void freshAccountLandsOnOnboarding()
    {
        AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl()), QString());
        QQuickItem *phoneField = nullptr;
        phoneField = app.waitVisible(QStringLiteral("loginPhoneField"), kNetworkTimeoutMs);
        QVERIFY2(phoneField, qPrintable(app.dumpTree()));
        QTRY_VERIFY2(phoneField->hasActiveFocus(), qPrintable(app.dumpTree()));

        // A number the devserver has not seen.
        app.typeText(QStringLiteral("13912345678"));
        QVERIFY(app.click(app.visible(QStringLiteral("loginGetCode"))));
        QQuickItem *cells = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cells = app.visible(QStringLiteral("loginOtpCells"))) != nullptr, kNetworkTimeoutMs);

        // A wrong code: the service's message, the typed code kept.
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = app.visible(QStringLiteral("cellsField"))) != nullptr);
        QTRY_VERIFY(field->hasActiveFocus());
        // The six digits fill every cell, so Return submits without waiting for more input.
        app.typeText(QStringLiteral("000000"));
        app.pressKey(Qt::Key_Return);
        QQuickItem *error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = app.visible(QStringLiteral("loginOtpError"))) != nullptr, kNetworkTimeoutMs);
        QVERIFY(!error->property("text").toString().isEmpty());
        // After the error, the typed code is left in the cells and the session is still anonymous.
        QCOMPARE(cells->property("value").toString(), QStringLiteral("000000"));
        QCOMPARE(app.services().authStore().status(), QStringLiteral("anon"));
        QVERIFY(!app.saveScreenshot(QStringLiteral("signin-code-error")).isEmpty());

        // Corrected, the code signs in a new user: no island yet, so onboarding.
        for (int i = 0; i < 6; ++i) {
            app.pressKey(Qt::Key_Backspace);
        }
        QTRY_COMPARE(cells->property("value").toString(), QString());
        app.typeText(m_server.otp());
        app.pressKey(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.services().authStore().status(), QStringLiteral("authed"), kNetworkTimeoutMs);
        // A new user has no island, so the dispatch target is role selection, not the tab bar.
        QTRY_COMPARE_WITH_TIMEOUT(
            app.services().router().currentPath(), QStringLiteral("/onboarding/role"), kNetworkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible(QStringLiteral("startupOverlay")), kNetworkTimeoutMs);
        QVERIFY(!app.visible(QStringLiteral("phoneLoginScreen")));
        QVERIFY(!app.visible(QStringLiteral("tabBar")));
        QCOMPARE(app.services().router().depth(), 1);
        const QJsonObject dispatch = app.analytics().propsOf(QStringLiteral("login_dispatch")).last();
        QCOMPARE(dispatch.value("target").toString(), QStringLiteral("/onboarding/role"));
        // group_count 0 and is_new_user true are the analytics record of the same fact: there is
        // no island yet.
        QCOMPARE(dispatch.value("group_count").toInt(), 0);
        QCOMPARE(dispatch.value("is_new_user").toBool(), true);
        QVERIFY(!app.saveScreenshot(QStringLiteral("onboarding-role")).isEmpty());
    }

private:
    // Seeding the demo data supplies the accounts and islands the first two tests sign in to. The
    // third test relies on its number not being among them.
    testing::DevServerProcess m_server {{.seedDemo = true}};
};

KELO_TEST_MAIN(TstE2eSignIn)
#include "tst_e2e_signin.moc"
