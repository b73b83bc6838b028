/*
 * Checks the two overlay stores. ToastStore shows one message at a time and hides it after its own
 * duration, giving a replacing message a full duration of its own; hide() cancels the pending
 * timer. AlertDialogStore holds one alert with a headline, a body and buttons. Pressing a button
 * dismisses the alert before that button's action runs, so an action may open the next alert. A
 * new request replaces the shown alert along with its buttons. The last test drives the alert
 * store from JavaScript.
 */
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::ui;

class TestOverlayStores : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void toastHidesAfterItsDuration()
    {
        // The duration is 300 ms. The QTRY wait allows up to 5 s, and the elapsed check proves the
        // toast did not go early.
        ToastStore store(nullptr, 300);
        QElapsedTimer clock;
        clock.start();
        store.show(QStringLiteral("Saved"));
        QCOMPARE(store.message(), QStringLiteral("Saved"));
        QVERIFY(store.isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!store.isShown(), 5000);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        // Hiding also clears the message.
        QCOMPARE(store.message(), QString());
    }

    void secondToastReplacesAndGetsItsOwnFullTime()
    {
        // With a 1 s toast: the second shows 600 ms after the first. At 1300 ms (past the first's
        // end) it must still be up; it goes 1 s after its own show, not earlier.
        constexpr int duration = 1000;
        ToastStore store(nullptr, duration);
        QElapsedTimer clock;
        clock.start();
        store.show(QStringLiteral("first"));
        QTest::qWait(600);
        QVERIFY(store.isShown());
        const qint64 secondShownAt = clock.elapsed();
        store.show(QStringLiteral("second"));
        QCOMPARE(store.message(), QStringLiteral("second"));

        // Waits until 300 ms before the second toast's end. With the second shown at about 600 ms,
        // that is about 1300 ms, past the first toast's end at 1000 ms.
        QTest::qWait(int(secondShownAt + duration - 300 - clock.elapsed()));
        QVERIFY2(clock.elapsed() > duration, "the first toast's time has passed");
        QCOMPARE(store.message(), QStringLiteral("second"));

        QTRY_VERIFY_WITH_TIMEOUT(!store.isShown(), 5000);
        QVERIFY(clock.elapsed() - secondShownAt >= duration);
    }

    void hideCancelsThePendingTimer()
    {
        ToastStore store(nullptr, 200);
        QSignalSpy changes(&store, &ToastStore::messageChanged);
        store.show(QStringLiteral("one"));
        store.hide();
        QVERIFY(!store.isShown());
        // One change comes from show and one from hide.
        QCOMPARE(changes.size(), 2);
        // The cancelled timer never fires a late change.
        QTest::qWait(400);
        QCOMPARE(changes.size(), 2);
    }

    void alertPressDismissesBeforeTheAction()
    {
        AlertDialogStore store;
        bool shownDuringAction = true;
        int cancelled = 0;
        // The cancel button's action must not run when the other button is pressed. The
        // destructive button's action records whether the alert was still shown while it ran.
        showAlert(store, QStringLiteral("Leave the island?"), QStringLiteral("You can join again with a code."),
            {AlertButton {QStringLiteral("Stay"), QStringLiteral("cancel"), [&] { ++cancelled; }},
                AlertButton {QStringLiteral("Leave"), QStringLiteral("destructive"),
                    [&] { shownDuringAction = store.isShown(); }}});
        QVERIFY(store.isShown());
        QCOMPARE(store.headline(), QStringLiteral("Leave the island?"));
        QCOMPARE(store.body(), QStringLiteral("You can join again with a code."));
        QCOMPARE(store.buttonList().size(), 2);
        QCOMPARE(store.buttonList().at(1).toMap().value("style").toString(), QStringLiteral("destructive"));

        store.press(1);
        QVERIFY(!store.isShown());
        // False proves the alert was dismissed before the action ran.
        QCOMPARE(shownDuringAction, false);
        QCOMPARE(cancelled, 0);
    }

    void actionMayOpenTheNextAlert()
    {
        // A button whose action shows another alert leaves that alert up.
        AlertDialogStore store;
        showAlert(store, QStringLiteral("One"), {},
            {AlertButton {QStringLiteral("Next"), {}, [&] { showAlert(store, QStringLiteral("Two")); }}});
        store.press(0);
        QVERIFY(store.isShown());
        QCOMPARE(store.headline(), QStringLiteral("Two"));
    }

    void withoutButtonsOneDefaultButton()
    {
        AlertDialogStore store;
        // With a blank title, the trimmed message becomes the headline and no body remains. With
        // no buttons given, one button with empty text is added, and pressing it dismisses the
        // alert.
        showAlert(store, QString(), QStringLiteral("  Network is down  "));
        QCOMPARE(store.headline(), QStringLiteral("Network is down"));
        QCOMPARE(store.body(), QString());
        const QVariantList buttons = store.buttonList();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.at(0).toMap().value("text").toString(), QString()); // the host shows "OK"
        store.press(0);
        QVERIFY(!store.isShown());
    }

    void newRequestReplacesTheShownOne()
    {
        AlertDialogStore store;
        int firstRan = 0;
        showAlert(store, QStringLiteral("First"), {}, {AlertButton {{}, {}, [&] { ++firstRan; }}});
        showAlert(store, QStringLiteral("Second"));
        QCOMPARE(store.headline(), QStringLiteral("Second"));
        // Presses the second alert's default button; the first alert's button and action were
        // replaced, so that action never runs.
        store.press(0);
        QCOMPARE(firstRan, 0);
    }

    void pressOutsideTheButtonsIsIgnored()
    {
        AlertDialogStore store;
        showAlert(store, QStringLiteral("Title"), {}, {AlertButton {}, AlertButton {}});
        // Indexes past either end are ignored and leave the alert shown.
        store.press(2);
        store.press(-1);
        QVERIFY(store.isShown());
        store.dismiss();
        store.press(0); // nothing shown: nothing happens
        QVERIFY(!store.isShown());
    }

    void requestFromScript()
    {
        QJSEngine engine;
        AlertDialogStore store;
        engine.globalObject().setProperty(QStringLiteral("store"), engine.newQObject(&store));
        // C++ ownership stops the JavaScript engine from deleting the stack-allocated store when
        // it collects the wrapper.
        QJSEngine::setObjectOwnership(&store, QJSEngine::CppOwnership);
        // The object form of show: the empty title lets the message become the headline, and the
        // second button has no text. Its onPress logs whether the store was still shown.
        const QJSValue result = engine.evaluate(QStringLiteral(R"(
            var log = [];
            store.show({ title: "", message: "Only a message", buttons: [
                { text: "No", style: "cancel" },
                { style: "destructive", onPress: function () { log.push(store.shown ? "open" : "closed"); } }
            ]});
            log;
        )"));
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(store.headline(), QStringLiteral("Only a message"));
        QCOMPARE(store.body(), QString());
        const QVariantList buttons = store.buttonList();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0).toMap().value("text").toString(), QStringLiteral("No"));
        QCOMPARE(buttons.at(1).toMap().value("text").toString(), QString());
        store.press(1);
        // "closed" shows that an action started from script also runs after the dismissal.
        QCOMPARE(engine.evaluate(QStringLiteral("log.join(',')")).toString(), QStringLiteral("closed"));

        // The short form with no buttons, and a list holding something other than objects.
        engine.evaluate(QStringLiteral("store.showAlert('Hi', 'there', [42, null])"));
        // The list of 42 and null yields a single button, as with no buttons at all.
        QCOMPARE(store.headline(), QStringLiteral("Hi"));
        QCOMPARE(store.buttonList().size(), 1);
    }
};

// The GUI-less main is enough, since neither store needs a window.
QTEST_GUILESS_MAIN(TestOverlayStores)
#include "tst_overlaystores.moc"
