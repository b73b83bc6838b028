// The Me tab's actions: the shells balance as the card shows it (and kept fresh from the wallet
// store), copying the account number, the two questions before an account is deleted (cancelling
// either changes nothing; a refused deletion leaves the person signed in and says so), and the update
// check entry shown only where there is an updater.
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"
#include "features/me/MeController.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"
#include "messaging/shells/WalletStore.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace kelo;
using kelo::me::MeController;
using kelo::me::MeServices;

namespace {

// World holds everything the controller talks to: the session, group and conversation stores the
// wallet store needs, the wallet itself, and plain counters and flags that each test reads after
// acting. Members are constructed in declaration order, and groupCount, conversations and wallet
// each take earlier members by reference, so this order has to stay.
struct World {
    messaging::ManualSessionSource session;
    // The group loader always yields an empty list; these tests only need the store to exist so
    // the conversations and wallet stores can be built.
    messaging::GroupCountStore groupCount {
        []() -> QCoro::Task<messaging::GroupList> { co_return messaging::GroupList(); }, session};
    messaging::ConversationsStore conversations {groupCount, session};
    // The value each wallet read returns; with the initial 230 the card is expected to show "230"
    // after refreshWallet.
    double balance = 230;
    // Counts balance loader calls, so one test can expect exactly one read and the no-wallet test
    // zero.
    int walletReads = 0;
    // The wallet store gets three callables: the counting balance loader, a missions loader with
    // an empty overview, and a callable that returns 0.
    messaging::WalletStore wallet {
        {[this]() -> QCoro::Task<core::Balance> {
             ++walletReads;
             co_return core::Balance {balance};
         },
            []() -> QCoro::Task<core::MissionsOverview> { co_return {}; }, [] { return qint64(0); }},
        conversations, session};
    i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
    ui::ToastStore toasts;
    ui::AlertDialogStore alerts;
    QString account = QStringLiteral("K12345");
    QStringList copied;
    int deletions = 0;
    int signOuts = 0;
    // When true, deleteAccount throws after counting the attempt, which the controller must report
    // as a refused deletion.
    bool deletionFails = false;
    int updateChecks = 0;

    // Starts signed in as "u1", so a later switch to SESSION_ANON is a sign-out that the wallet
    // store reacts to.
    World() { session.set(QString::fromLatin1(messaging::SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t")); }

    // Builds fresh options wired to this World. withWallet chooses between the store and nullptr.
    // withUpdater chooses whether checkForUpdates is set at all, and the controller's update entry
    // depends on that.
    MeServices::Options options(bool withWallet, bool withUpdater)
    {
        MeServices::Options o;
        o.i18n = &i18n;
        o.toasts = &toasts;
        o.alerts = &alerts;
        // The lambda reads account when it is called, so the value at copy time is what gets
        // copied.
        o.accountNumber = [this] { return account; };
        // Counted so the deletion and sign-out tests can check whether signOut was reached.
        o.signOut = [this]() -> QCoro::Task<> {
            ++signOuts;
            co_return;
        };
        // The attempt is counted before any throw, so the refused row still expects one deletion.
        o.deleteAccount = [this]() -> QCoro::Task<> {
            ++deletions;
            if (deletionFails) {
                throw std::runtime_error("refused");
            }
            co_return;
        };
        // Collects every copied text in order instead of touching a real clipboard.
        o.copyText = [this](const QString &text) { copied << text; };
        o.versionLabel = QStringLiteral("0.3.6 (150)");
        // Without an updater the callable is left empty; canCheckForUpdates is expected to report
        // exactly that.
        if (withUpdater) {
            o.checkForUpdates = [this] { ++updateChecks; };
        }
        o.wallet = withWallet ? &wallet : nullptr;
        return o;
    }
};

} // namespace

class TestMeController : public QObject {
    Q_OBJECT

private slots:
    // Rows in which known is false pass nullopt and expect the dash whatever the balance. 1e6 must
    // print as "1000000" and 12.5 must keep its fraction.
    void formatsTheBalance_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown") << false << 0.0 << QStringLiteral("—");
        QTest::newRow("zero") << true << 0.0 << QStringLiteral("0");
        QTest::newRow("whole") << true << 1200.0 << QStringLiteral("1200");
        QTest::newRow("a million, not in exponent form") << true << 1e6 << QStringLiteral("1000000");
        QTest::newRow("fraction") << true << 12.5 << QStringLiteral("12.5");
    }

    // Calls the static formatter directly, with no services or controller state involved.
    void formatsTheBalance()
    {
        QFETCH(bool, known);
        QFETCH(double, balance);
        QFETCH(QString, shown);
        QCOMPARE(MeController::formatBalance(known ? std::optional<double>(balance) : std::nullopt), shown);
    }

    // Follows one balance through the store: the dash before any read, "230" after refreshWallet,
    // 215 after a direct store update, and the dash again once the session turns anonymous.
    void balanceFollowsTheWallet()
    {
        World world;
        MeServices services(world.options(true, false));
        MeController controller;
        // The spy is attached before setServices, so anything emitted while the services are
        // attached is counted as well.
        QSignalSpy changed(&controller, &MeController::balanceChanged);
        controller.setServices(&services);
        QCOMPARE(controller.balanceText(), QStringLiteral("—"));
        controller.refreshWallet();
        QTRY_COMPARE(controller.balanceText(), QStringLiteral("230"));
        // Only a lower bound on balanceChanged emissions is checked, not an exact count.
        QVERIFY(changed.size() >= 2);
        // A single refreshWallet leads to a single loader call.
        QCOMPARE(world.walletReads, 1);
        // setBalance changes the store without calling the loader. The plain QCOMPARE means the
        // controller must show the new value at once, without waiting.
        world.wallet.setBalance(215);
        QCOMPARE(controller.balanceText(), QStringLiteral("215"));
        // Signed out: the store forgets the balance and the card shows it unknown.
        world.session.set(QString::fromLatin1(messaging::SESSION_ANON));
        QTRY_COMPARE(controller.balanceText(), QStringLiteral("—"));
    }

    // With a nullptr wallet, refreshWallet must not read anything and the text stays unknown.
    void withoutAWalletTheBalanceIsUnknown()
    {
        World world;
        MeServices services(world.options(false, false));
        MeController controller;
        controller.setServices(&services);
        controller.refreshWallet();
        QCOMPARE(controller.balanceText(), QStringLiteral("—"));
        QCOMPARE(world.walletReads, 0);
    }

    // An empty account number means nothing is copied and no toast appears.
    void copiesTheAccountNumber_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<bool>("toast");
        QTest::newRow("signed in") << "K12345" << QStringList {"K12345"} << true;
        QTest::newRow("no number: nothing") << "" << QStringList {} << false;
    }

    void copiesTheAccountNumber()
    {
        QFETCH(QString, account);
        QFETCH(QStringList, copied);
        QFETCH(bool, toast);
        World world;
        // Set before options() is called; the accountNumber lambda reads it at call time either
        // way.
        world.account = account;
        MeServices services(world.options(false, false));
        MeController controller;
        controller.setServices(&services);
        controller.copyAccountNumber();
        QCOMPARE(world.copied, copied);
        // The toast appears only when something was copied, and its text comes from the en-US
        // resources.
        QCOMPARE(world.toasts.isShown(), toast);
        if (toast) {
            QCOMPARE(world.toasts.message(), QStringLiteral("Copied"));
        }
    }

    // Which button is pressed at the first and the second question (-1: not reached).
    void deletesOnlyAfterBothQuestions_data()
    {
        // first and second are the button indices passed to press: 0 cancels and 1 confirms, as
        // the row names show. fails sets deletionFails, and alertAfter is the title expected on a
        // follow-up alert (empty means none).
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("deletions");
        QTest::addColumn<QString>("alertAfter");
        QTest::newRow("cancel the first") << 0 << -1 << false << 0 << QString();
        QTest::newRow("cancel the second") << 1 << 0 << false << 0 << QString();
        QTest::newRow("confirm both") << 1 << 1 << false << 1 << QString();
        QTest::newRow("refused by the service")
            << 1 << 1 << true << 1 << QStringLiteral("Couldn't delete your account. Please try again.");
    }

    // Walks the two-step deletion dialog. Cancelling the first question skips the second entirely,
    // and only confirming both calls deleteAccount.
    void deletesOnlyAfterBothQuestions()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, fails);
        QFETCH(int, deletions);
        QFETCH(QString, alertAfter);
        World world;
        world.deletionFails = fails;
        MeServices services(world.options(false, false));
        MeController controller;
        controller.setServices(&services);

        controller.requestDeleteAccount();
        QVERIFY(world.alerts.isShown());
        QCOMPARE(world.alerts.request()->title, QStringLiteral("Delete your account?"));
        // The confirming button of the first question carries the destructive style.
        QCOMPARE(world.alerts.request()->buttons.at(1).style, QStringLiteral("destructive"));
        world.alerts.press(first);
        // second is -1 when the first press cancelled, so the second question is neither checked
        // nor answered.
        if (second >= 0) {
            QVERIFY(world.alerts.isShown());
            QCOMPARE(world.alerts.request()->title, QStringLiteral("Just to double-check"));
            QCOMPARE(world.alerts.request()->buttons.at(1).text, QStringLiteral("Delete"));
            world.alerts.press(second);
        }
        // The deletion runs as a coroutine, so the test waits for working() to clear before
        // counting.
        QTRY_VERIFY(!controller.working());
        QCOMPARE(world.deletions, deletions);
        // signOut stays untouched in every row, including a successful deletion.
        QCOMPARE(world.signOuts, 0);
        // Only the refused row leaves an alert open: its title is the error text and it has a
        // single button.
        QCOMPARE(world.alerts.isShown(), !alertAfter.isEmpty());
        if (!alertAfter.isEmpty()) {
            QCOMPARE(world.alerts.request()->title, alertAfter);
            QCOMPARE(world.alerts.request()->buttons.size(), 1);
        }
    }

    // The first request is cancelled with button 0 and signs nothing out. The second is confirmed
    // with button 1 and signs out once, asynchronously.
    void signsOutAfterTheQuestion()
    {
        World world;
        MeServices services(world.options(false, false));
        MeController controller;
        controller.setServices(&services);
        controller.requestSignOut();
        QCOMPARE(world.alerts.request()->title, QStringLiteral("Sign out?"));
        world.alerts.press(0);
        QCOMPARE(world.signOuts, 0);
        controller.requestSignOut();
        world.alerts.press(1);
        QTRY_COMPARE(world.signOuts, 1);
        QTRY_VERIFY(!controller.working());
    }

    // One controller is switched between two services built from the same World. Without an
    // updater the entry is hidden and calling it does nothing; with one, each call reaches the
    // updater once.
    void updateEntryOnlyWithAnUpdater()
    {
        World world;
        MeServices without(world.options(false, false));
        MeServices with(world.options(false, true));
        MeController controller;
        controller.setServices(&without);
        QVERIFY(!controller.canCheckForUpdates());
        controller.checkForUpdates();
        QCOMPARE(world.updateChecks, 0);
        controller.setServices(&with);
        QVERIFY(controller.canCheckForUpdates());
        controller.checkForUpdates();
        QCOMPARE(world.updateChecks, 1);
    }
};

// No window is created in these tests, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestMeController)
#include "tst_me_controller.moc"
