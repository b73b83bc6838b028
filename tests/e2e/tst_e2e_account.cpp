// The account end to end: the Me tab and its screens, signing out (nothing of the first person stays
// on the machine or shows to the next one), signing in as the other demo person, and deleting an
// account after both questions (its local entries and its stored session are gone).
#include "app/AppServices.h"
#include "core/LocalStorage.h"
#include "core/StorageKeys.h"
#include "core/i18n/I18n.h"
#include "core/session/AuthStore.h"
#include "core/session/SessionStorage.h"
#include "frame/Router.h"
#include "shell/Async.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

using namespace kelo;

namespace {

// The devserver round-trip limit, shortened for the many waits below.
constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

QString textOf(QQuickItem *item)
{
    // Reads the QML `text` property; null items and items without that property both give an empty
    // string.
    return item ? item->property("text").toString() : QString();
}

// A text as the application shows it, in its language.
QString shown(e2e::AppHarness &app, const QString &key)
{
    // Looks the key up in the running application's language, so comparisons hold whatever
    // language it shows.
    return app.services().i18n().t(key);
}

QString userNoOf(e2e::AppHarness &app)
{
    const auto &session = app.services().authStore().session();
    // Empty once signed out, because the session then holds no value.
    return session ? session->userNo : QString();
}

// Local storage keys that name `userNo`.
QStringList keysOf(e2e::AppHarness &app, const QString &userNo)
{
    // A key counts when the user number appears anywhere in it, matched as a substring; after
    // sign-out or deletion the list is expected to be empty.
    QStringList out;
    for (const QString &key : app.services().storage().keys()) {
        if (key.contains(userNo)) {
            out << key;
        }
    }
    return out;
}

std::optional<QString> storedSession(e2e::AppHarness &app)
{
    // waitFor blocks until the session storage's task finishes; an empty optional means no session
    // is stored under the auth key.
    return kelo::waitFor(app.services().sessionStorage().get(QString::fromLatin1(core::AUTH_SESSION_STORAGE_KEY)));
}

QString imageCacheDir()
{
    // Lives under CacheLocation, which test-mode paths redirect away from the user's own cache.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("image-cache"));
}

} // namespace

// A single test function walks the whole flow in one harness, so drafts, cache files and sessions
// carry from one person to the next.
class TstE2eAccount : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {{true, 200, QStringLiteral("246810"), {}, {}}};

    // Presses a shown control by name through its accessible action.
    static bool pressNamed(e2e::AppHarness &app, const QString &name)
    {
        // A name that never shows gives null from waitVisible, and press(null) returns false, so
        // the test fails on the QVERIFY.
        return app.press(app.waitVisible(name, kNetwork));
    }

    // Presses button `button` of the shown alert; true once that alert has gone (closed, or replaced
    // by the next question).
    static bool answerAlert(e2e::AppHarness &app, int button)
    {
        QQuickItem *shown = app.waitVisible(QStringLiteral("alertButton%1").arg(button));
        // The headline is read before pressing, so the wait can tell a new question from the old
        // one still on screen.
        const QString question = textOf(app.visible(QStringLiteral("alertHeadline")));
        return app.press(shown)
            && QTest::qWaitFor(
                [&] {
                    // Done when no alert card is shown, or when the shown headline differs from
                    // the one answered.
                    return app.visible(QStringLiteral("alertCard")) == nullptr
                        || textOf(app.visible(QStringLiteral("alertHeadline"))) != question;
                },
                5000);
    }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Runs before each test function, because a failOnWarning pattern lasts only for the current
    // function.
    void init() { e2e::failOnQmlWarnings(); }

    void signOutThenTheOtherPersonThenDelete()
    {
        e2e::AppHarness app;
        QCOMPARE(app.start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
        // Kept to check the account row and the storage keys after sign-out.
        const QString mika = userNoOf(app);
        QVERIFY(!mika.isEmpty());
        // Establishes that a session is stored, so its absence after sign-out shows it was
        // removed.
        QVERIFY(storedSession(app).has_value());

        // Mika leaves an unsent draft in the group, and a picture in the cache.
        QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        QVERIFY2(groupRow != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.click(groupRow));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.services().router().currentPath().startsWith(QLatin1String("/chat/group/")), kNetwork);
        QVERIFY2(app.waitVisible(QStringLiteral("chatList"), kNetwork) != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(app.click(app.waitVisible(QStringLiteral("composerField"), kNetwork)));
        app.typeText(QStringLiteral("a secret for later"));
        QTRY_COMPARE_WITH_TIMEOUT(
            textOf(app.visible(QStringLiteral("composerField"))), QStringLiteral("a secret for later"), 5000);
        const QString draftKey = core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, mika);
        // Polled because the draft may reach storage some time after the field shows the text; the
        // key joins the drafts prefix and this user's number.
        QTRY_VERIFY_WITH_TIMEOUT(app.services().storage().get(draftKey).has_value(), 5000);
        // A small file in the image cache gives sign-out something to clear; its contents do not
        // matter. The inner scope closes the file before the test goes on.
        QVERIFY(QDir().mkpath(imageCacheDir()));
        {
            QFile picture(QDir(imageCacheDir()).filePath(QStringLiteral("seen.png")));
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("png");
        }
        app.services().router().back();

        // The Me tab and its two screens.
        QVERIFY(pressNamed(app, QStringLiteral("tab_me")));
        QTRY_COMPARE_WITH_TIMEOUT(app.services().router().currentPath(), QStringLiteral("/me"), 5000);
        QVERIFY2(app.waitVisible(QStringLiteral("meScreen"), kNetwork), qPrintable(app.dumpTree()));
        // The wallet's balance: the 100 a wallet starts with and the 50 the demo island's pairing paid.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(app.visible(QStringLiteral("meBalance"))), QStringLiteral("150"), kNetwork);
        QVERIFY(!app.saveScreenshot(QStringLiteral("me")).isEmpty());
        QVERIFY(pressNamed(app, QStringLiteral("meAccountSecurity")));
        QQuickItem *account = app.waitVisible(QStringLiteral("meAccountNumber"), kNetwork);
        QVERIFY(account != nullptr);
        // Searching only below the account row picks that row's value, not another meRowValue
        // elsewhere on the screen.
        QCOMPARE(textOf(e2e::AppHarness::visibleIn(account, QStringLiteral("meRowValue"))), mika);
        QVERIFY(app.press(account));
        QTRY_COMPARE_WITH_TIMEOUT(
            textOf(app.visible(QStringLiteral("toastText"))), shown(app, QStringLiteral("me.copyLinkDone")), 5000);
        QVERIFY(!app.saveScreenshot(QStringLiteral("me-account-security")).isEmpty());
        QVERIFY(pressNamed(app, QStringLiteral("meSubpageBack")));
        QVERIFY(pressNamed(app, QStringLiteral("meAbout")));
        QQuickItem *version = app.waitVisible(QStringLiteral("aboutVersion"), kNetwork);
        QVERIFY(version != nullptr);
        QCOMPARE(
            textOf(e2e::AppHarness::visibleIn(version, QStringLiteral("meRowValue"))), QStringLiteral("0.3.6 (150)"));
        QVERIFY(pressNamed(app, QStringLiteral("aboutTerms")));
        // Links go through the harness's openUrl option, which records them, so a count of 1 means
        // the terms link was handed over once.
        QTRY_COMPARE_WITH_TIMEOUT(app.openedLinks().size(), 1, 5000);
        QVERIFY(!app.saveScreenshot(QStringLiteral("me-about")).isEmpty());
        QVERIFY(pressNamed(app, QStringLiteral("meSubpageBack")));

        // The Space tab (reached by address).
        app.services().router().push(QStringLiteral("/space"));
        QVERIFY2(app.waitVisible(QStringLiteral("spaceScreen"), kNetwork), qPrintable(app.dumpTree()));
        QVERIFY(!app.saveScreenshot(QStringLiteral("space")).isEmpty());
        app.services().router().push(QStringLiteral("/me"));
        QVERIFY(app.waitVisible(QStringLiteral("meScreen"), kNetwork) != nullptr);

        // Sign out after the question: nothing of Mika stays on the machine.
        QVERIFY(pressNamed(app, QStringLiteral("meSignOut")));
        QCOMPARE(
            textOf(app.waitVisible(QStringLiteral("alertHeadline"))), shown(app, QStringLiteral("me.signOutConfirm")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("me-sign-out-confirm")).isEmpty());
        // In these alerts, button 1 goes ahead with the action and button 0 cancels it, as the
        // checks below bear out.
        QVERIFY(answerAlert(app, 1));
        QTRY_COMPARE_WITH_TIMEOUT(app.services().authStore().status(), QStringLiteral("anon"), kNetwork);
        // Sign-out removes the whole cache folder, including the file written above.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(imageCacheDir()).exists(), 5000);
        QVERIFY2(keysOf(app, mika).isEmpty(), qPrintable(keysOf(app, mika).join(", ")));
        QVERIFY(!storedSession(app).has_value());

        // Jun signs in on the same machine and sees nothing of Mika's: not the draft, not the number.
        QCOMPARE(app.signIn(m_server.demoPhoneNumbers().at(1), m_server.otp()), QString());
        const QString jun = userNoOf(app);
        QVERIFY(jun != mika);
        groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        QVERIFY(app.click(groupRow));
        QQuickItem *field = app.waitVisible(QStringLiteral("composerField"), kNetwork);
        QVERIFY(field != nullptr);
        // An empty composer shows that Mika's draft did not carry over to Jun.
        QCOMPARE(textOf(field), QString());
        app.services().router().back();
        QVERIFY(pressNamed(app, QStringLiteral("tab_me")));
        QVERIFY(pressNamed(app, QStringLiteral("meAccountSecurity")));
        QCOMPARE(textOf(e2e::AppHarness::visibleIn(
                     app.waitVisible(QStringLiteral("meAccountNumber")), QStringLiteral("meRowValue"))),
            jun);

        // Deleting takes two questions; cancelling either changes nothing.
        QVERIFY(pressNamed(app, QStringLiteral("meDeleteAccount")));
        QCOMPARE(textOf(app.waitVisible(QStringLiteral("alertHeadline"))),
            shown(app, QStringLiteral("me.deleteAccountConfirm")));
        // Cancelling at the first question leaves the account as it was.
        QVERIFY(answerAlert(app, 0));
        QVERIFY(pressNamed(app, QStringLiteral("meDeleteAccount")));
        QVERIFY(answerAlert(app, 1));
        QCOMPARE(textOf(app.waitVisible(QStringLiteral("alertHeadline"))),
            shown(app, QStringLiteral("me.deleteAccountConfirm2")));
        QVERIFY(!app.saveScreenshot(QStringLiteral("me-delete-confirm")).isEmpty());
        // Confirming the first question and cancelling the second also changes nothing, as the
        // next two checks confirm.
        QVERIFY(answerAlert(app, 0));
        QCOMPARE(app.services().authStore().status(), QStringLiteral("authed"));
        QVERIFY(storedSession(app).has_value());

        QVERIFY(pressNamed(app, QStringLiteral("meDeleteAccount")));
        QVERIFY(answerAlert(app, 1));
        // Both confirmations given: the session ends, the stored session and Jun's keys go, and
        // the sign-in screen returns.
        QVERIFY(answerAlert(app, 1));
        QTRY_COMPARE_WITH_TIMEOUT(app.services().authStore().status(), QStringLiteral("anon"), kNetwork);
        QTRY_VERIFY_WITH_TIMEOUT(!storedSession(app).has_value(), 5000);
        QVERIFY2(keysOf(app, jun).isEmpty(), qPrintable(keysOf(app, jun).join(", ")));
        QVERIFY(app.waitVisible(QStringLiteral("loginPhoneField"), kNetwork) != nullptr);
    }
};

KELO_TEST_MAIN(TstE2eAccount)
#include "tst_e2e_account.moc"
