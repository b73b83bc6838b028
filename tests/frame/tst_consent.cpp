/*
 * Checks the app's consent and startup flow: ConsentStore records privacy consent and reports each
 * accept or decline through its tracking callback, AiConsentProvider decides per user whether the
 * AI consent dialog shows, PostConsentBootstrap runs its steps once, and RootLayoutController
 * combines these with fonts, session and island count into a phase and an overlay. Each test gets
 * a fresh LocalStorage file in a new temporary folder from init. brokenStorage gives a storage
 * where every write fails, to check that a consent that could not be written is never treated as
 * granted.
 */
#include "core/StorageKeys.h"
#include "frame/AiConsentProvider.h"
#include "frame/ConsentStore.h"
#include "frame/RootLayoutController.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo;
using namespace kelo::frame;

namespace {

// A storage whose file can never be written (its folder cannot be made), so every write fails.
core::LocalStorage brokenStorage()
{
    return core::LocalStorage(QStringLiteral("/proc/kelo-no-such-dir/storage.json"));
}

} // namespace

class TstConsent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // init runs before every test function, so replacing both pointers gives each test an empty
    // storage file, and the previous test's folder goes away with its QTemporaryDir.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<core::LocalStorage>(m_dir->filePath("storage.json"));
    }

    void privacyConsentIsGrantedOnTheDesktop()
    {
        QList<std::pair<QString, QJsonObject>> events;
        // The second callback, the exit action, is left empty here because declining is not
        // exercised.
        ConsentStore store(*m_storage, {[&](const QString &n, const QJsonObject &p) { events.append({n, p}); }, {}});
        // Status reads "granted" before hydrate and before anything is stored, while
        // hasGrantedConsent stays false until accept writes the value.
        QCOMPARE(store.status(), QStringLiteral("granted"));
        store.hydrate();
        QCOMPARE(store.status(), QStringLiteral("granted"));
        QVERIFY(!hasGrantedConsent(*m_storage));
        store.accept();
        QVERIFY(hasGrantedConsent(*m_storage));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first, QStringLiteral("app_consent_result"));
        QCOMPARE(events.first().second.value("action").toString(), QStringLiteral("accept"));
        // One event per accept, and "persisted" is true only because the write to the working
        // storage succeeded.
        QCOMPARE(events.first().second.value("persisted").toBool(), true);
        clearConsent(*m_storage);
        QVERIFY(!hasGrantedConsent(*m_storage));
        m_storage->set(core::PRIVACY_CONSENT_STORAGE_KEY, QStringLiteral("Granted"));
        QVERIFY(!hasGrantedConsent(*m_storage)); // only the exact value counts
    }

    void acceptThatCannotBeWrittenRequiresConsent()
    {
        // Every write to this storage fails, so accept cannot persist: the status stays "required"
        // and the event reports persisted false.
        core::LocalStorage broken = brokenStorage();
        QList<QJsonObject> results;
        int exits = 0;
        ConsentStore store(
            broken, {[&](const QString &, const QJsonObject &p) { results.append(p); }, [&] { ++exits; }});
        store.accept();
        QCOMPARE(store.status(), QStringLiteral("required"));
        QCOMPARE(results.last().value("persisted").toBool(), false);
        // Decline also reports persisted false and calls the exit callback, counted once in exits;
        // the status stays "required".
        store.decline();
        QCOMPARE(results.last().value("action").toString(), QStringLiteral("decline"));
        QCOMPARE(results.last().value("persisted").toBool(), false);
        QCOMPARE(exits, 1);
        QCOMPARE(store.status(), QStringLiteral("required"));
    }

    void postConsentBootstrapRunsOnce()
    {
        QStringList calls;
        // The four steps run in the order given on the first run; the second run adds nothing, so
        // the list holds each name once.
        PostConsentBootstrap bootstrap({[&] { calls << "network"; }, [&] { calls << "context"; },
            [&] { calls << "errors"; }, [&] { calls << "deviceId"; }});
        bootstrap.run();
        bootstrap.run();
        QCOMPARE(calls, (QStringList {"network", "context", "errors", "deviceId"}));
    }

    void aiConsentCases_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("grantedFor"); // stored consent for this user ("" none)
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("shown");

        // A consent stored for one user never covers another; an anonymous consent, stored with no
        // user, matches only an empty user.
        QTest::newRow("setting off, no consent") << false << ""
                                                 << "A" << false;
        QTest::newRow("setting on, no consent") << true << ""
                                                << "A" << true;
        QTest::newRow("setting on, A agreed, A") << true << "A"
                                                 << "A" << false;
        QTest::newRow("setting on, A agreed, B") << true << "A"
                                                 << "B" << true;
        QTest::newRow("setting on, anon agreed, anon") << true << "anon"
                                                       << "" << false;
        QTest::newRow("setting on, anon agreed, A") << true << "anon"
                                                    << "A" << true;
    }

    void aiConsentCases()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, grantedFor);
        QFETCH(QString, user);
        QFETCH(bool, shown);
        if (!grantedFor.isEmpty()) {
            persistGrantedAiConsent(
                *m_storage, grantedFor == QLatin1String("anon") ? std::nullopt : std::optional<QString>(grantedFor));
        }
        AiConsentProvider provider(*m_storage);
        provider.setEnabled(enabled);
        provider.setUserNo(user);
        QCOMPARE(provider.dialogShown(), shown);
        // An empty user is compared as "anon": in the row "setting on, anon agreed, A", grantedFor
        // "anon" differs from "A", so agreed is false and the state must be "required". The state
        // does not depend on the setting: "setting off, no consent" hides the dialog but still
        // expects "required".
        const bool agreed = grantedFor == (user.isEmpty() ? QStringLiteral("anon") : user);
        QCOMPARE(provider.state(), agreed ? QStringLiteral("granted") : QStringLiteral("required"));
    }

    void aiConsentDialogLifecycle()
    {
        AiConsentProvider provider(*m_storage);
        // The user is set before the setting is turned on, so enabling is what raises the dialog.
        provider.setUserNo("A");
        provider.setEnabled(true);
        QVERIFY(provider.dialogShown());
        provider.decline();
        QVERIFY(provider.dialogShown()); // declining leaves it up
        provider.setEnabled(false);
        QVERIFY(!provider.dialogShown()); // the setting went off
        provider.setEnabled(true);
        QVERIFY(provider.dialogShown());
        provider.accept();
        QVERIFY(!provider.dialogShown());
        QCOMPARE(provider.state(), QStringLiteral("granted"));
        QVERIFY(hasGrantedAiConsent(*m_storage, QStringLiteral("A")));
        // The grant is written under a key built from the user number, holding the value
        // "granted".
        QCOMPARE(m_storage->get("@ai_consent_v1:A"), std::optional<QString>("granted"));

        provider.setUserNo("B"); // another user is asked again
        QVERIFY(provider.dialogShown());
        provider.setUserNo("A");
        // Switching back to A reads A's stored grant, so the dialog stays down without asking.
        QVERIFY(!provider.dialogShown());
    }

    void aiConsentWriteFailureAsksAgainLater()
    {
        core::LocalStorage broken = brokenStorage();
        AiConsentProvider provider(broken);
        provider.setEnabled(true);
        provider.setUserNo("A");
        QVERIFY(provider.dialogShown()); // a failed read counts as not granted
        provider.accept();
        QVERIFY(!provider.dialogShown()); // closed for now
        // The accept could not be written, so the state stays "required" even though the dialog
        // closed.
        QCOMPARE(provider.state(), QStringLiteral("required"));
        provider.setEnabled(false);
        provider.setEnabled(true);
        QVERIFY(provider.dialogShown()); // the next change of the setting asks again
    }

    void shellPhase_data()
    {
        QTest::addColumn<QString>("consent");
        QTest::addColumn<bool>("fonts");
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("phase");

        // Consent is checked first: a required consent gives "consent" even when signed in with
        // fonts loaded; after that, fonts or session still loading give "loading".
        QTest::newRow("consent required") << "required" << true << "authed"
                                          << "consent";
        QTest::newRow("fonts loading, signed in") << "granted" << false << "authed"
                                                  << "loading";
        QTest::newRow("session loading") << "granted" << true << "loading"
                                         << "loading";
        QTest::newRow("ready signed out") << "granted" << true << "anon"
                                          << "ready";
        QTest::newRow("ready signed in") << "granted" << true << "authed"
                                         << "ready";
    }

    void shellPhase()
    {
        QFETCH(QString, consent);
        QFETCH(bool, fonts);
        QFETCH(QString, auth);
        QFETCH(QString, phase);
        QCOMPARE(resolveAppShellPhase(consent, fonts, auth), phase);
    }

    void bootOrderAndOverlay()
    {
        QStringList calls;
        QList<std::pair<QString, QJsonObject>> events;
        const TrackFn track = [&](const QString &n, const QJsonObject &p) { events.append({n, p}); };
        ConsentStore consent(*m_storage, {track, {}});
        PostConsentBootstrap post({[&] { calls << "network"; }, [&] { calls << "context"; }, [&] { calls << "errors"; },
            [&] { calls << "deviceId"; }});
        // The clock is fixed at 1000 and 400 is passed as the last option; the ready event's
        // duration is 1000 − 400 = 600.
        qint64 clock = 1000;
        RootLayoutController root({&consent, &post, [&] { calls << "environment"; }, [&] { calls << "session"; },
            [&] { calls << "retry"; }, track, [&] { return clock; }, 400});
        QCOMPARE(root.phase(), QStringLiteral("consent"));
        root.start();
        // Consent is already granted on the desktop, so start runs environment, then the four
        // post-consent steps, then session, in that order.
        QCOMPARE(calls, (QStringList {"environment", "network", "context", "errors", "deviceId", "session"}));
        QCOMPARE(root.phase(), QStringLiteral("loading"));
        QCOMPARE(root.overlay(), QStringLiteral("spinner"));

        root.setAuthStatus("authed");
        QCOMPARE(root.phase(), QStringLiteral("loading")); // fonts still loading
        root.setFontsLoaded(true);
        QCOMPARE(root.phase(), QStringLiteral("ready"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first, QStringLiteral("app_interactive_ready"));
        QCOMPARE(events.first().second.value("duration_ms").toInteger(), 600);
        QCOMPARE(events.first().second.value("consent_status").toString(), QStringLiteral("granted"));
        QCOMPARE(events.first().second.value("auth_status").toString(), QStringLiteral("authed"));

        // The overlay stays a spinner while the island count is unknown, even though the phase is
        // ready.
        QCOMPARE(root.overlay(), QStringLiteral("spinner")); // count unknown
        // With state (false, true) the overlay turns to "error"; (true, false) clears it;
        // retryIslandCount calls the retry callback.
        root.setIslandCountState(false, true);
        QCOMPARE(root.overlay(), QStringLiteral("error"));
        root.retryIslandCount();
        QCOMPARE(calls.last(), QStringLiteral("retry"));
        root.setIslandCountState(true, false);
        QCOMPARE(root.overlay(), QStringLiteral("none"));
        root.setAuthStatus("anon");
        root.setIslandCountState(false, true);
        QCOMPARE(root.overlay(), QStringLiteral("none")); // the error matters only when signed in

        // Leaving ready and coming back does not send app_interactive_ready again.
        root.setAuthStatus("loading");
        root.setAuthStatus("authed");
        QCOMPARE(events.size(), 1); // the first ready phase only

        // An acceptance that cannot be written sends the window back to the consent phase, once
        // announced; the post-consent steps do not run again.
        core::LocalStorage broken = brokenStorage();
        ConsentStore failing(broken, {track, {}});
        // This controller shares post, whose steps already ran for the first controller, so
        // "network" is still counted once; its other callbacks are empty and its clock is absent.
        RootLayoutController second({&failing, &post, {}, [&] { calls << "session2"; }, {}, track, {}, 0});
        second.start();
        failing.accept();
        QCOMPARE(second.phase(), QStringLiteral("consent"));
        // The consent show event is announced once across all events recorded so far.
        QCOMPARE(
            std::count_if(events.cbegin(), events.cend(), [](const auto &e) { return e.first == "app_consent_show"; }),
            1);
        QCOMPARE(calls.count("network"), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<core::LocalStorage> m_storage;
};

QTEST_GUILESS_MAIN(TstConsent)
#include "tst_consent.moc"
