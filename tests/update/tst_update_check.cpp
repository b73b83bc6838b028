// The update check: one check per run after the start delay, the offer, "Later", "Update now" with
// its toasts and the restart, silent check failures, and an offer that never covers another alert.
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "features/update/DesktopUpdateCheck.h"

#include <QtTest>
#include <stdexcept>

using kelo::features::DesktopUpdateCheck;
using kelo::ui::AlertDialogStore;
using kelo::ui::ToastStore;

namespace {

// The shell as the check sees it: answers per command, and the calls made.
struct FakeShell {
    // The default JSON null is the answer the check treats as "nothing to offer" (the "no update"
    // row of nothingToOffer); tests that want an offer replace it with a handle object.
    QJsonValue checkAnswer = QJsonValue::Null;
    // Each fail flag makes run throw for exactly one command, so a test can fail the check, the
    // install or the restart on its own while the other commands succeed.
    bool checkFails = false;
    bool installFails = false;
    bool restartFails = false;
    // Every command is recorded in order, including those that then throw, so tests can compare
    // the exact sequence the check made; args holds the matching argument object at the same
    // index.
    QStringList calls;
    QList<QJsonObject> args;

    // Appending comes before any throw, so a failing call still shows in calls; because run is a
    // coroutine, the exception reaches whoever awaits the task rather than the caller of run.
    QCoro::Task<QJsonValue> run(QString command, QJsonObject a)
    {
        calls.append(command);
        args.append(a);
        if (command == QLatin1String("plugin:updater|check")) {
            if (checkFails) {
                throw std::runtime_error("offline");
            }
            co_return checkAnswer;
        }
        // Every command other than the check yields an undefined QJsonValue unless its own fail
        // flag is set.
        if (command == QLatin1String("plugin:updater|download_and_install") && installFails) {
            throw std::runtime_error("refused: the package's signature does not verify");
        }
        if (command == QLatin1String("plugin:process|restart") && restartFails) {
            throw std::runtime_error("could not start again");
        }
        co_return QJsonValue();
    }
};

// The shape of an offer as the check receives it: version 0.3.7 against current 0.3.6, the notes
// under "body", and rid 7, which updateNow expects to be sent back with download_and_install.
QJsonObject handle(const QString &notes)
{
    return {{"version", "0.3.7"}, {"body", notes}, {"date", "2026-12-15T10:00:00Z"}, {"currentVersion", "0.3.6"},
        {"rid", 7}};
}

// Translation for the tests: a key with no values comes back unchanged, and with values it becomes
// key(version); e.g. "desktopUpdate.title" with version 0.3.7 gives "desktopUpdate.title(0.3.7)".
// Any other value is dropped.
QString fakeT(const QString &key, const QVariantMap &values)
{
    return values.isEmpty() ? key : key + QLatin1Char('(') + values.value(QStringLiteral("version")).toString() + ')';
}

// Member order matters: check is built from pointers to shell, alerts and toasts, which are
// declared above it and so exist first; checked is declared after it but is only touched once a
// signal fires.
struct Rig {
    FakeShell shell;
    AlertDialogStore alerts;
    ToastStore toasts;
    DesktopUpdateCheck check;
    QList<bool> checked;

    // With inShell false the runner is a null std::function, which the check takes as running
    // outside the shell (outsideTheShellNothingRuns shows nothing is scheduled and isAvailable is
    // false).
    explicit Rig(bool inShell = true)
        : check({inShell ? std::function<QCoro::Task<QJsonValue>(QString, QJsonObject)>(
                     [this](QString c, QJsonObject a) { return shell.run(std::move(c), std::move(a)); })
                         : nullptr,
            &alerts, &toasts, fakeT, 20})
    {
        // The lambda captures this, so a Rig must not be copied or moved once built; each emission
        // appends its offered flag, so tests can check both how many times and with what.
        QObject::connect(
            &check, &DesktopUpdateCheck::checked, &check, [this](bool offered) { checked.append(offered); });
    }

    bool waitChecked()
    {
        // Spins the event loop so the delayed check and its coroutine can run; it returns false if
        // no checked signal arrives within 3 seconds.
        return QTest::qWaitFor([this] { return !checked.isEmpty(); }, 3000);
    }
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    // Row examples: "\n  Faster start-up.\n\n" is shown trimmed, while whitespace-only or empty
    // notes fall back to the defaultNotes key.
    void offersANewerVersion_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("notes") << "Faster start-up."
                               << "Faster start-up.";
        QTest::newRow("notes trimmed") << "\n  Faster start-up.\n\n"
                                       << "Faster start-up.";
        QTest::newRow("blank notes") << " \n\t "
                                     << "desktopUpdate.defaultNotes";
        QTest::newRow("no notes") << ""
                                  << "desktopUpdate.defaultNotes";
    }

    void offersANewerVersion()
    {
        QFETCH(QString, notes);
        QFETCH(QString, shown);
        Rig rig;
        rig.shell.checkAnswer = handle(notes);
        rig.check.mount();
        // Right after mount a check is scheduled but the shell has not been called, so the call
        // only happens from the event loop later.
        QVERIFY(rig.check.isPending());
        QVERIFY(rig.shell.calls.isEmpty()); // not before the delay
        QVERIFY(rig.waitChecked());
        QCOMPARE(rig.checked, QList<bool> {true});
        QCOMPARE(rig.shell.calls, QStringList {"plugin:updater|check"});
        QVERIFY(rig.alerts.isShown());
        QCOMPARE(rig.alerts.request()->title, QStringLiteral("desktopUpdate.title(0.3.7)"));
        QCOMPARE(rig.alerts.request()->message, shown);
        const auto &buttons = rig.alerts.request()->buttons;
        QCOMPARE(buttons.size(), 2);
        // Index 0 is the cancel-styled "Later" and index 1 "Update now"; other tests press by
        // these indexes.
        QCOMPARE(buttons.at(0).text, QStringLiteral("desktopUpdate.later"));
        QCOMPARE(buttons.at(0).style, QStringLiteral("cancel"));
        QCOMPARE(buttons.at(1).text, QStringLiteral("desktopUpdate.updateNow"));
    }

    void nothingToOffer_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("no update") << false << QJsonValue(QJsonValue::Null);
        QTest::newRow("check fails (offline, bad manifest)") << true << QJsonValue();
        // An object without the handle's fields, here only a version, also counts as no offer.
        QTest::newRow("answer without a handle") << false << QJsonValue(QJsonObject {{"version", "0.3.7"}});
    }

    void nothingToOffer()
    {
        QFETCH(bool, fails);
        QFETCH(QJsonValue, answer);
        Rig rig;
        rig.shell.checkFails = fails;
        rig.shell.checkAnswer = answer;
        rig.check.mount();
        QVERIFY(rig.waitChecked());
        QCOMPARE(rig.checked, QList<bool> {false});
        QVERIFY(!rig.alerts.isShown());
        QVERIFY(!rig.toasts.isShown()); // silent
        // A second mount after a finished check must not start another; the 80 ms wait gives any
        // delayed call time to appear in calls.
        rig.check.mount(); // no retry in this run
        QTest::qWait(80);
        QCOMPARE(rig.shell.calls, QStringList {"plugin:updater|check"});
    }

    void outsideTheShellNothingRuns()
    {
        Rig rig(false);
        rig.check.mount();
        QVERIFY(!rig.check.isPending());
        QTest::qWait(80);
        QVERIFY(rig.checked.isEmpty());
        QVERIFY(!rig.alerts.isShown());
    }

    void unmountingCancelsThePendingCheck()
    {
        Rig rig;
        rig.shell.checkAnswer = handle("x");
        rig.check.mount();
        // Unmounting before the delay runs out cancels the check, and the second mount shows that
        // the cancelled check still used up this run's one check.
        rig.check.unmount();
        QTest::qWait(80);
        QVERIFY(rig.shell.calls.isEmpty());
        rig.check.mount(); // once per run, even after an unmount
        QTest::qWait(80);
        QVERIFY(rig.shell.calls.isEmpty());
    }

    void laterNeverAsksAgainThisRun()
    {
        Rig rig;
        rig.shell.checkAnswer = handle("x");
        rig.check.mount();
        QVERIFY(rig.waitChecked());
        // Pressing "Later" closes the offer without a shell call, and a later mount neither checks
        // again nor shows a toast.
        rig.alerts.press(0);
        QVERIFY(!rig.alerts.isShown());
        rig.check.mount();
        QTest::qWait(80);
        QCOMPARE(rig.shell.calls, QStringList {"plugin:updater|check"});
        QVERIFY(!rig.alerts.isShown());
        QVERIFY(!rig.toasts.isShown());
    }

    void updateNow_data()
    {
        QTest::addColumn<bool>("installFails");
        QTest::addColumn<bool>("restartFails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("toast");
        const QString check = "plugin:updater|check";
        const QString install = "plugin:updater|download_and_install";
        const QString restart = "plugin:process|restart";
        // Install failing stops before the restart; a failing restart has already been called.
        // Each row's last toast is the expected one, and a successful run ends with the
        // downloading toast still last.
        QTest::newRow("installs and restarts")
            << false << false << QStringList {check, install, restart} << "desktopUpdate.downloading";
        QTest::newRow("download or verification fails")
            << true << false << QStringList {check, install} << "desktopUpdate.failed";
        QTest::newRow("restart fails") << false << true << QStringList {check, install, restart}
                                       << "desktopUpdate.failed";
    }

    void updateNow()
    {
        QFETCH(bool, installFails);
        QFETCH(bool, restartFails);
        QFETCH(QStringList, calls);
        QFETCH(QString, toast);
        Rig rig;
        rig.shell.checkAnswer = handle("x");
        rig.shell.installFails = installFails;
        rig.shell.restartFails = restartFails;
        QStringList toasts;
        // ToastStore holds only the current message, so every message that is shown is recorded
        // here to compare the first and the last.
        connect(&rig.toasts, &ToastStore::messageChanged, this, [&] {
            if (rig.toasts.isShown()) {
                toasts.append(rig.toasts.message());
            }
        });
        rig.check.mount();
        QVERIFY(rig.waitChecked());
        rig.alerts.press(1);
        // Waits for the expected number of calls, then 20 ms more so any extra call or toast would
        // still be caught before comparing.
        QVERIFY(QTest::qWaitFor([&] { return rig.shell.calls.size() == calls.size(); }, 3000));
        QTest::qWait(20);
        QCOMPARE(rig.shell.calls, calls);
        // Index 1 is the download_and_install call, which must carry rid 7 from the handle.
        QCOMPARE(rig.shell.args.at(1).value("rid").toInt(), 7);
        QCOMPARE(toasts.first(), QStringLiteral("desktopUpdate.downloading"));
        QCOMPARE(toasts.last(), toast);
        QVERIFY(!rig.alerts.isShown());
    }

    void waitsForTheAlertTheUserIsReading()
    {
        Rig rig;
        rig.shell.checkAnswer = handle("x");
        bool left = false;
        // A confirmation is up when the check answers; its action shows a follow-up alert.
        kelo::ui::showAlert(rig.alerts, QStringLiteral("Leave this island?"), {},
            {{QStringLiteral("Cancel"), QStringLiteral("cancel"), {}},
                {QStringLiteral("Leave"), QStringLiteral("destructive"), [&] {
                     left = true;
                     kelo::ui::showAlert(rig.alerts, QStringLiteral("You left the island"));
                 }}});
        rig.check.mount();
        // Once the check has been called and 50 ms have passed, the confirmation is still the
        // alert shown: the offer did not replace it.
        QVERIFY(QTest::qWaitFor([&] { return !rig.shell.calls.isEmpty(); }, 3000));
        QTest::qWait(50);
        QCOMPARE(rig.alerts.request()->title, QStringLiteral("Leave this island?"));
        rig.alerts.press(1);
        QVERIFY(left);
        QTest::qWait(50);
        // The follow-up alert shown from inside the Leave action also comes before the offer,
        // which only appears after it is dismissed.
        QCOMPARE(rig.alerts.request()->title, QStringLiteral("You left the island"));
        rig.alerts.press(0);
        QVERIFY(QTest::qWaitFor(
            [&] { return rig.alerts.isShown() && rig.alerts.request()->title.startsWith("desktopUpdate.title"); },
            3000));
        // The held offer is still reported once, as offered.
        QCOMPARE(rig.checked, QList<bool> {true});
    }

    // "Check for updates" on About: at once, in place of the delayed check, and answered in a toast
    // when there is nothing to offer.
    void checkNowWhenAsked_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("toast");
        // A newer version is answered by the offer alert alone; the two other rows answer in a
        // toast, unlike the silent delayed check.
        QTest::newRow("newer version") << false << QJsonValue(handle("x")) << true << QString();
        QTest::newRow("up to date") << false << QJsonValue(QJsonValue::Null) << false << "desktopUpdate.upToDate";
        QTest::newRow("check fails") << true << QJsonValue() << false << "desktopUpdate.checkFailed";
    }

    void checkNowWhenAsked()
    {
        QFETCH(bool, fails);
        QFETCH(QJsonValue, answer);
        QFETCH(bool, offered);
        QFETCH(QString, toast);
        Rig rig;
        rig.shell.checkFails = fails;
        rig.shell.checkAnswer = answer;
        rig.check.mount();
        QVERIFY(rig.check.isAvailable());
        rig.check.checkNow();
        // checkNow after mount takes the place of the scheduled check, so nothing stays pending.
        QVERIFY(!rig.check.isPending()); // the delayed check will not run as well
        QVERIFY(rig.waitChecked());
        QCOMPARE(rig.checked, QList<bool> {offered});
        QCOMPARE(rig.alerts.isShown(), offered);
        QCOMPARE(rig.toasts.isShown(), !toast.isEmpty());
        if (!toast.isEmpty()) {
            QCOMPARE(rig.toasts.message(), toast);
        }
        QTest::qWait(80);
        // After the wait there is still a single check call, showing the scheduled one never ran.
        QCOMPARE(rig.shell.calls, QStringList {"plugin:updater|check"});
    }

    void checkNowIgnoredWhileAnOfferWaitsOrOutsideTheShell()
    {
        Rig rig;
        rig.shell.checkAnswer = handle("x");
        kelo::ui::showAlert(rig.alerts, QStringLiteral("Leave this island?"));
        // Without a mount, checkNow starts a check at once; the second call while it is running
        // starts nothing.
        rig.check.checkNow();
        rig.check.checkNow(); // still checking
        QVERIFY(QTest::qWaitFor([&] { return !rig.shell.calls.isEmpty(); }, 3000));
        QTest::qWait(50);
        // Even with the check answered, an offer still waiting behind the alert makes checkNow do
        // nothing.
        rig.check.checkNow(); // the offer waits for the alert being read
        QTest::qWait(50);
        QCOMPARE(rig.shell.calls, QStringList {"plugin:updater|check"});
        QCOMPARE(rig.alerts.request()->title, QStringLiteral("Leave this island?"));

        Rig outside(false);
        // Outside the shell the manual check is unavailable, and calling it produces neither a
        // checked signal nor a toast.
        QVERIFY(!outside.check.isAvailable());
        outside.check.checkNow();
        QTest::qWait(50);
        QVERIFY(outside.checked.isEmpty());
        QVERIFY(!outside.toasts.isShown());
    }
};

// The tests need an event loop but no GUI, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
