/*
 * Tests LaunchStore, the per-user cache of launch configuration, and LaunchSync, which drives the
 * store from session state. FakeLaunchService supplies the fetch function. Each call records the
 * app version, appends a Pending slot, and suspends on that slot's Gate until the test calls
 * answer with a config or with nothing, which throws NetworkError. Slots are numbered by call
 * order, so answer(0, ...) settles the first fetch. Each test gets a fresh temporary LocalStorage,
 * and every test answers each fetch it starts, so no coroutine is left waiting when the service
 * goes away.
 */
#include "core/Errors.h"
#include "core/StorageKeys.h"
#include "frame/LaunchStore.h"
#include "shell/Async.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace kelo;
using namespace kelo::frame;

namespace {

// Builds a config through the real schema parse. Only settings.aiConsentConfig.enabled varies; the
// start-up page is fixed at "home".
core::LaunchConfig configWithAiConsent(const QJsonValue &enabled)
{
    return core::launchConfigSchema.parse(QJsonObject {
        {"settings", QJsonObject {{"aiConsentConfig", QJsonObject {{"enabled", enabled}}}}},
        {"routerConfig", QJsonObject {{"startUpPage", "home"}}},
    });
}

// One pending answer: the fetch waits for its own gate to open.
class Gate : public QObject {
    Q_OBJECT

signals:
    void opened();
};

// Fetches that the test answers one by one.
class FakeLaunchService {
public:
    // Held through shared_ptr so the suspended coroutine keeps its slot alive even when the vector
    // reallocates on later calls.
    struct Pending {
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        std::optional<core::LaunchConfig> answer; // nothing: fail
        bool settled = false;
    };

    LaunchStore::FetchFn fetchFn()
    {
        // Captures this, so the service must outlive every fetch it hands out.
        return [this](QString version) -> QCoro::Task<core::LaunchConfig> {
            versions.append(version);
            pending.push_back(std::make_shared<Pending>());
            const std::shared_ptr<Pending> mine = pending.back();
            if (!mine->settled) {
                co_await qCoro(mine->gate.get(), &Gate::opened);
            }
            if (!mine->answer) {
                throw core::NetworkError(QStringLiteral("offline"));
            }
            co_return *mine->answer;
        };
    }

    void answer(size_t id, std::optional<core::LaunchConfig> config)
    {
        pending.at(id)->answer = std::move(config);
        pending.at(id)->settled = true;
        // Emitting opened resumes the fetch waiting on this gate. An empty answer makes it throw
        // "offline" instead of returning a config.
        emit pending.at(id)->gate->opened();
    }

    std::vector<std::shared_ptr<Pending>> pending;
    QStringList versions;
};

} // namespace

class TstLaunchStore : public QObject {
    Q_OBJECT

private slots:
    // Test mode keeps standard paths away from the real user directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Runs before every test function and data row, so no cached launch result carries over
        // between them.
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<core::LocalStorage>(m_dir->filePath("storage.json"));
    }

    void keysAndSettings_data()
    {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        // Only a JSON boolean true enables a setting. The string "true", the number 1 and null all
        // count as off.
        QTest::newRow("text true") << QJsonValue("true") << false;
        QTest::newRow("one") << QJsonValue(1) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }

    void keysAndSettings()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(bool, on);
        // A missing user id maps to the ":anon" key, and a given id is appended after the colon.
        QCOMPARE(launchStorageKey(std::nullopt), QStringLiteral("@kelo/launch_result_v1:anon"));
        QCOMPARE(launchStorageKey(QStringLiteral("1001")), QStringLiteral("@kelo/launch_result_v1:1001"));
        QCOMPARE(launchSettingEnabled(configWithAiConsent(enabled), "aiConsentConfig"), on);
        // An absent setting and an absent config both read as off.
        QCOMPARE(launchSettingEnabled(configWithAiConsent(enabled), "islandGuardConfig"), false);
        QCOMPARE(launchSettingEnabled(std::nullopt, "aiConsentConfig"), false);
    }

    void cacheRoundTripAndBadValues()
    {
        saveCachedLaunch(*m_storage, QStringLiteral("7"), configWithAiConsent(true));
        const auto loaded = loadCachedLaunch(*m_storage, QStringLiteral("7"));
        QVERIFY(loaded);
        QVERIFY(launchSettingEnabled(loaded, "aiConsentConfig"));
        QCOMPARE(loaded->routerConfig->startUpPage, std::optional<QString>("home"));
        // Without a user id the load reads the "anon" key, and nothing was saved there.
        QVERIFY(!loadCachedLaunch(*m_storage, std::nullopt));

        // Text that is not JSON, a JSON array, and an object whose settings field has the wrong
        // type all load as nothing.
        m_storage->set(launchStorageKey(QStringLiteral("8")), QStringLiteral("{not json"));
        QVERIFY(!loadCachedLaunch(*m_storage, QStringLiteral("8")));
        m_storage->set(launchStorageKey(QStringLiteral("9")), QStringLiteral("[1,2]"));
        QVERIFY(!loadCachedLaunch(*m_storage, QStringLiteral("9")));
        m_storage->set(launchStorageKey(QStringLiteral("10")), QStringLiteral("{\"settings\": 3}"));
        QVERIFY(!loadCachedLaunch(*m_storage, QStringLiteral("10")));
    }

    void cachedResultAtOnceThenTheAnswer()
    {
        saveCachedLaunch(*m_storage, QStringLiteral("A"), configWithAiConsent(true));
        FakeLaunchService service;
        LaunchStore store(*m_storage, service.fetchFn(), QStringLiteral("0.0.1"));
        store.startSync(QStringLiteral("A"));
        // startSync loads the cache synchronously, so the cached value is visible before the fetch
        // is answered. The fetch is called with the app version given to the store.
        QVERIFY(store.aiConsentEnabled()); // from the cache, before any answer
        QCOMPARE(service.versions, QStringList {"0.0.1"});
        service.answer(0, configWithAiConsent(false));
        QTRY_VERIFY(!store.aiConsentEnabled());
        // The answer replaces the shown result and is also written back to the cache.
        QVERIFY(!launchSettingEnabled(loadCachedLaunch(*m_storage, QStringLiteral("A")), "aiConsentConfig"));
    }

    void failedCallKeepsTheCacheOrNothing()
    {
        saveCachedLaunch(*m_storage, QStringLiteral("A"), configWithAiConsent(true));
        FakeLaunchService service;
        LaunchStore store(*m_storage, service.fetchFn(), QStringLiteral("0.0.1"));
        store.startSync(QStringLiteral("A"));
        // A failed fetch leaves the cached result in place. qWait gives the failure time to be
        // handled first.
        service.answer(0, std::nullopt);
        QTest::qWait(10);
        QVERIFY(store.aiConsentEnabled());
        QVERIFY(store.result());

        // Switching to no user clears the result at once, because nothing is cached under "anon".
        // Its failed fetch then leaves it empty.
        store.startSync(std::nullopt); // signed out, nothing cached for "anon"
        QVERIFY(!store.result());
        service.answer(1, std::nullopt);
        QTest::qWait(10);
        QVERIFY(!store.result());
        QVERIFY(!store.aiConsentEnabled());
    }

    void userSwitchNeverShowsTheOtherUsersResult()
    {
        saveCachedLaunch(*m_storage, QStringLiteral("A"), configWithAiConsent(true));
        FakeLaunchService service;
        LaunchStore store(*m_storage, service.fetchFn(), QStringLiteral("0.0.1"));
        store.startSync(QStringLiteral("A"));
        QVERIFY(store.aiConsentEnabled());

        // Records aiConsentEnabled on every resultChanged seen while the store is on B, so any
        // brief flash of A's result is caught.
        QList<bool> seenWhileB;
        connect(&store, &LaunchStore::resultChanged, this, [&] {
            if (store.userId() == std::optional<QString>("B")) {
                seenWhileB.append(store.aiConsentEnabled());
            }
        });
        store.startSync(QStringLiteral("B"));
        QCOMPARE(store.userId(), std::optional<QString>("B"));
        QVERIFY(!store.result()); // A's result is gone at once; B has no cache

        // The first fetch still belongs to A. Its late answer must not become the shown result or
        // be cached under B. A's own cache still reads enabled.
        service.answer(0, configWithAiConsent(true)); // A's late answer
        QTest::qWait(10);
        QVERIFY(!store.result());
        QVERIFY(!seenWhileB.contains(true));
        QVERIFY(launchSettingEnabled(loadCachedLaunch(*m_storage, QStringLiteral("A")), "aiConsentConfig"));
        QVERIFY(!loadCachedLaunch(*m_storage, QStringLiteral("B"))); // not written under B either

        // Only B's own fetch fills B's result and B's cache entry.
        service.answer(1, configWithAiConsent(false));
        QTRY_VERIFY(store.result());
        QVERIFY(!store.aiConsentEnabled());
        QVERIFY(loadCachedLaunch(*m_storage, QStringLiteral("B")));
    }

    void launchSyncFollowsTheSession()
    {
        FakeLaunchService service;
        LaunchStore store(*m_storage, service.fetchFn(), QStringLiteral("0.0.1"));
        LaunchSync sync(store);
        // A "loading" session starts no fetch. The first "anon" update starts one with no user id,
        // and repeating the same state starts nothing new.
        sync.update("loading", "");
        QCOMPARE(service.pending.size(), size_t(0));
        sync.update("anon", "");
        QCOMPARE(service.pending.size(), size_t(1));
        QCOMPARE(store.userId(), std::nullopt);
        sync.update("anon", "");
        QCOMPARE(service.pending.size(), size_t(1));
        // Each change of signed-in user starts another fetch. The loop below answers all three
        // because pending.at would throw for a slot that does not exist.
        sync.update("authed", "42");
        QCOMPARE(service.pending.size(), size_t(2));
        QCOMPARE(store.userId(), std::optional<QString>("42"));
        sync.update("authed", "43");
        QCOMPARE(store.userId(), std::optional<QString>("43"));
        for (size_t i = 0; i < 3; ++i) {
            service.answer(i, std::nullopt);
        }
        QTest::qWait(10);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<core::LocalStorage> m_storage;
};

QTEST_GUILESS_MAIN(TstLaunchStore)
#include "tst_launch_store.moc"
