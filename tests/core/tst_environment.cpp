/*
 * Unit tests for environment selection, common query parameters, the device identifier retry loop,
 * version labels, the desktop shell version lookup and the market region. EnvironmentHolder starts
 * on "prod" and settles by calling the read function of its EnvironmentPersistence. An explicit
 * selection applied while that read is pending wins over the stored value. Listeners subscribed to
 * it hear each real change of name. test_support::await drives each QCoro task to completion, so
 * several tasks can be started first and awaited later in a chosen order.
 */
#include "TaskWait.h"
#include "core/BuildIdentity.h"
#include "core/CommonQuery.h"
#include "core/Environment.h"
#include "shell/ShellBridge.h"
#include "shell/ShellError.h"

#include <QCoroTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::core;
using namespace std::chrono_literals;

namespace {

// A persisted choice that answers after a short wait and counts its reads.
struct SlowPersistence {
    // Value the read function returns after its wait; nullopt means nothing stored.
    std::optional<QString> stored;
    // Makes the read throw after its wait, to check that settling still completes on the default.
    bool failRead = false;
    // Counts calls to the read function; the tests expect exactly one even when settling is
    // requested several times.
    int reads = 0;
    // Every name handed to the save function, in call order.
    QStringList saved;

    // The lambdas capture this, so the struct must outlive any holder given these functions.
    EnvironmentPersistence functions()
    {
        return {
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++reads;
                // The 20 ms pause keeps the read pending, so a second ensureEnvironmentReady or a
                // selection can arrive before it finishes.
                co_await QCoro::sleepFor(20ms);
                if (failRead) {
                    throw std::runtime_error("storage unavailable");
                }
                co_return stored;
            },
            [this](QString name) -> QCoro::Task<> {
                saved.append(name);
                co_return;
            },
        };
    }
};

// Pauses and then selects; with 5 ms it lands inside the 20 ms read of SlowPersistence.
QCoro::Task<> selectAfter(EnvironmentHolder &holder, std::chrono::milliseconds delay, QString name)
{
    co_await QCoro::sleepFor(delay);
    co_await holder.applyEnvironmentSelection(name);
}

} // namespace

class TestEnvironment : public QObject {
    Q_OBJECT

private slots:
    // Qt test mode sends the standard writable locations to test directories, so no run touches
    // real user data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void environmentTable();
    void settling_data();
    void settling();
    void concurrentSettlingReadsOnce();
    void explicitSelectionWins_data();
    void explicitSelectionWins();
    void selectionIsPersisted();
    void listeners();
    void commonQuery_data();
    void commonQuery();
    void deviceIdLoop_data();
    void deviceIdLoop();
    void deviceIdLoopRunsOnce();
    void versionLabel_data();
    void versionLabel();
    void shellVersion();
    void marketRegion_data();
    void marketRegion();
};

void TestEnvironment::environmentTable()
{
    // The table holds exactly these two names in this order, and the default is one of them.
    QCOMPARE(APP_ENVIRONMENTS, (QStringList {"dev", "prod"}));
    QCOMPARE(QString(DEFAULT_ENVIRONMENT), QStringLiteral("prod"));
    for (const QString &name : APP_ENVIRONMENTS) {
        const EnvironmentConfig config = ENVIRONMENTS.value(name);
        QVERIFY2(config.apiBaseUrl.startsWith("http"), qPrintable(config.apiBaseUrl));
        // Each base URL must carry no trailing slash, and each socket URL must end in "/ws".
        QVERIFY(!config.apiBaseUrl.endsWith('/'));
        QVERIFY(config.wsUrl.startsWith("ws"));
        QVERIFY(config.wsUrl.endsWith("/ws"));
    }
}

void TestEnvironment::settling_data()
{
    QTest::addColumn<QString>("stored"); // "" = nothing stored
    QTest::addColumn<QString>("expected");
    QTest::newRow("dev") << "dev"
                         << "dev";
    QTest::newRow("prod") << "prod"
                          << "prod";
    // Only exact names are accepted: "staging" and " dev" with its leading blank both fall back to
    // "prod".
    QTest::newRow("other text") << "staging"
                                << "prod";
    QTest::newRow("padded") << " dev"
                            << "prod";
    QTest::newRow("nothing") << ""
                             << "prod";
}

void TestEnvironment::settling()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    LocalStorage storage(dir.filePath("s.json"));
    // An empty row writes no key, so the read finds nothing at all.
    if (!stored.isEmpty()) {
        storage.set(ENVIRONMENT_STORAGE_KEY, stored);
    }
    EnvironmentHolder holder(EnvironmentPersistence::inStorage(storage));
    // Before settling, the holder already answers with the default.
    QCOMPARE(holder.getCurrentEnvironment(), QStringLiteral("prod"));
    test_support::await(holder.ensureEnvironmentReady());
    QVERIFY(holder.isSettled());
    QCOMPARE(holder.getCurrentEnvironment(), expected);
    // The resolved URLs follow the settled name rather than the default.
    QCOMPARE(holder.resolveApiBaseUrl(), ENVIRONMENTS.value(expected).apiBaseUrl);
    QCOMPARE(holder.resolveWsUrl(), ENVIRONMENTS.value(expected).wsUrl);
}

void TestEnvironment::concurrentSettlingReadsOnce()
{
    SlowPersistence persistence;
    persistence.stored = "dev";
    EnvironmentHolder holder(persistence.functions());
    int changes = 0;
    holder.subscribeEnvironmentChange([&](const QString &) { ++changes; });

    // Both tasks exist before either is awaited; the second is awaited first and still sees "dev",
    // so it waits on the same pending read.
    QCoro::Task<> first = holder.ensureEnvironmentReady();
    QCoro::Task<> second = holder.ensureEnvironmentReady();
    test_support::await(std::move(second)); // the second caller waits for the same settling
    QCOMPARE(holder.getCurrentEnvironment(), QStringLiteral("dev"));
    test_support::await(std::move(first));
    test_support::await(holder.ensureEnvironmentReady()); // settled: returns at once
    // One read and one change: "dev" differs from the starting "prod", so the listener fires once,
    // and later calls change nothing.
    QCOMPARE(persistence.reads, 1);
    QCOMPARE(changes, 1);

    SlowPersistence failing;
    failing.failRead = true;
    EnvironmentHolder other(failing.functions());
    // The read throws, yet this await returns normally, and the holder stays on "prod" marked
    // settled.
    test_support::await(other.ensureEnvironmentReady());
    QCOMPARE(other.getCurrentEnvironment(), QStringLiteral("prod"));
    QVERIFY(other.isSettled());
}

void TestEnvironment::explicitSelectionWins_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::newRow("stored dev, selected prod") << "dev"
                                               << "prod";
    QTest::newRow("stored prod, selected dev") << "prod"
                                               << "dev";
}

void TestEnvironment::explicitSelectionWins()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    SlowPersistence persistence;
    persistence.stored = stored;
    EnvironmentHolder holder(persistence.functions());
    QCoro::Task<> settling = holder.ensureEnvironmentReady();
    // The selection completes while the stored value is still being read.
    test_support::await(selectAfter(holder, 5ms, selected)); // lands while the read is pending
    test_support::await(std::move(settling));
    QCOMPARE(holder.getCurrentEnvironment(), selected);
    // Only the explicit choice is saved; the value read late neither replaces it nor gets written
    // back.
    QCOMPARE(persistence.saved, QStringList {selected});
    QCOMPARE(persistence.reads, 1);
}

void TestEnvironment::selectionIsPersisted()
{
    QTemporaryDir dir;
    LocalStorage storage(dir.filePath("s.json"));
    {
        EnvironmentHolder holder(EnvironmentPersistence::inStorage(storage));
        // A selection settles the holder without any call to ensureEnvironmentReady.
        test_support::await(holder.applyEnvironmentSelection("dev"));
        QVERIFY(holder.isSettled());
        test_support::await(holder.applyEnvironmentSelection("qa")); // not in the table: ignored
        QCOMPARE(holder.getCurrentEnvironment(), QStringLiteral("dev"));
    }
    // A new storage object on the same file, opened after the inner holder is gone, proves the
    // choice reached disk.
    LocalStorage reopened(dir.filePath("s.json"));
    QCOMPARE(loadPersistedEnvironment(reopened), std::optional<QString>("dev"));
    EnvironmentHolder next(EnvironmentPersistence::inStorage(reopened));
    test_support::await(next.ensureEnvironmentReady());
    QCOMPARE(next.getCurrentEnvironment(), QStringLiteral("dev"));
}

void TestEnvironment::listeners()
{
    // Empty persistence; this test only uses setCurrentEnvironment, which never reads.
    EnvironmentHolder holder(EnvironmentPersistence {});
    QStringList calls;
    // Declared before the lambdas because the first listener captures both by reference, and
    // removeSecond is only assigned afterwards.
    std::function<void()> removeFirst;
    std::function<void()> removeSecond;
    removeFirst = holder.subscribeEnvironmentChange([&](const QString &name) {
        calls.append("first:" + name);
        removeFirst(); // unsubscribes itself while being called
        removeSecond(); // and the next one: it was in the copy, so it still hears this change
    });
    removeSecond = holder.subscribeEnvironmentChange([&](const QString &name) { calls.append("second:" + name); });
    holder.subscribeEnvironmentChange([&](const QString &name) { calls.append("third:" + name); });

    holder.setCurrentEnvironment("prod"); // the current one: nothing happens
    QVERIFY(calls.isEmpty());
    holder.setCurrentEnvironment("dev");
    QCOMPARE(calls, (QStringList {"first:dev", "second:dev", "third:dev"}));
    calls.clear();
    holder.setCurrentEnvironment("prod");
    // After the first change, listeners one and two have unsubscribed, so only the third hears
    // "prod".
    QCOMPARE(calls, (QStringList {"third:prod"}));
    // An unknown name is ignored: the environment stays "prod" and no listener runs.
    holder.setCurrentEnvironment("nowhere");
    QCOMPARE(holder.getCurrentEnvironment(), QStringLiteral("prod"));
    QCOMPARE(calls.size(), 1);
}

void TestEnvironment::commonQuery_data()
{
    QTest::addColumn<QJsonObject>("input"); // keys of CommonQueryInput; "apiLang" as text
    QTest::addColumn<QJsonObject>("expected");
    // These three keys always appear with these defaults; every other key appears only when a
    // valid value is given.
    const QJsonObject defaults {{"channel", "dev"}, {"version", "0.0.0"}, {"build", "0"}};
    // Overlays a row's keys on the defaults to build its expected object.
    auto with = [&](QJsonObject extra) {
        QJsonObject out = defaults;
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            out.insert(it.key(), it.value());
        }
        return out;
    };
    QTest::newRow("nothing given") << QJsonObject {} << defaults;
    // A number is cut to its integer part and sent as text, so 150.9 becomes "150".
    QTest::newRow("build number cut to its integer part") << QJsonObject {{"build", 150.9}} << with({{"build", "150"}});
    QTest::newRow("build text trimmed") << QJsonObject {{"build", " 151 "}} << with({{"build", "151"}});
    QTest::newRow("version of blanks") << QJsonObject {{"version", "   "}} << defaults;
    QTest::newRow("version trimmed") << QJsonObject {{"version", " 0.0.1\t"}} << with({{"version", "0.0.1"}});
    QTest::newRow("channel trimmed, empty replaced")
        << QJsonObject {{"channel", " beta "}} << with({{"channel", "beta"}});
    QTest::newRow("empty channel") << QJsonObject {{"channel", ""}} << defaults;
    QTest::newRow("iOS in mixed case between blanks")
        << QJsonObject {{"platform", "  iOS "}} << with({{"platform", "ios"}});
    QTest::newRow("android") << QJsonObject {{"platform", "Android"}} << with({{"platform", "android"}});
    // Per these rows, only "ios" and "android" survive, after trimming and lowering case.
    QTest::newRow("web is dropped") << QJsonObject {{"platform", "web"}} << defaults;
    QTest::newRow("flavor text") << QJsonObject {{"flavor", " cn "}} << with({{"flavor", "cn"}});
    QTest::newRow("flavor not a text") << QJsonObject {{"flavor", 3}} << defaults;
    // The input field apiLang comes out under the key "api_lang".
    QTest::newRow("language and device") << QJsonObject {{"apiLang", "zh-CN"}, {"deviceId", "d-1"}}
                                         << with({{"api_lang", "zh-CN"}, {"deviceId", "d-1"}});
    QTest::newRow("blank device") << QJsonObject {{"deviceId", "  "}} << defaults;
}

void TestEnvironment::commonQuery()
{
    QFETCH(QJsonObject, input);
    QFETCH(QJsonObject, expected);
    CommonQueryInput in;
    // Raw JSON values are passed, so a missing key arrives as an undefined value and the builder
    // must cope with any type.
    in.channel = input.value("channel");
    in.version = input.value("version");
    in.build = input.value("build");
    in.deviceId = input.value("deviceId");
    in.flavor = input.value("flavor");
    in.platform = input.value("platform");
    in.apiLang = input.value("apiLang").toString();
    QCOMPARE(buildCommonQueryParams(in), expected);
}

void TestEnvironment::deviceIdLoop_data()
{
    QTest::addColumn<int>("answerAt"); // attempt that yields an identifier; -1 never
    QTest::addColumn<int>("throwUntil"); // attempts before this one throw
    QTest::addColumn<int>("attempts");
    // Eleven attempts means ten pauses, so DEVICE_ID_RETRY_DELAYS_MS must hold at least ten
    // entries.
    QTest::newRow("never: 11 attempts, then it stops") << -1 << 0 << 11;
    QTest::newRow("third attempt") << 2 << 0 << 3;
    QTest::newRow("first attempt") << 0 << 0 << 1;
    // Attempts 0 to 2 throw, attempt 3 returns empty text and attempt 4 answers, giving five
    // attempts.
    QTest::newRow("errors count as no answer") << 4 << 3 << 5;
}

void TestEnvironment::deviceIdLoop()
{
    QFETCH(int, answerAt);
    QFETCH(int, throwUntil);
    QFETCH(int, attempts);
    CommonQuery query(QJsonObject {{"channel", "dev"}});
    int asked = 0;
    QList<int> waited;
    auto source = [&]() -> QCoro::Task<std::optional<QString>> {
        const int attempt = asked++;
        if (attempt < throwUntil) {
            throw std::runtime_error("not yet");
        }
        // The answer is padded with blanks; the stored identifier is expected trimmed to "dev-9".
        co_return attempt == answerAt ? std::optional<QString>(" dev-9 ") : std::optional<QString>("");
    };
    // Records each requested delay but never waits, so the loop runs at once.
    auto sleep = [&](std::chrono::milliseconds delay) -> QCoro::Task<> {
        waited.append(int(delay.count()));
        co_return;
    };
    test_support::await(query.initDeviceIdQueryParam(source, sleep));
    QCOMPARE(asked, attempts);
    QVERIFY(!query.isLooking());
    QList<int> expectedDelays;
    // One pause sits between consecutive attempts, taken from the table in order; the "third
    // attempt" row expects entries 0 and 1.
    for (int i = 0; i < attempts - 1; ++i) {
        expectedDelays.append(DEVICE_ID_RETRY_DELAYS_MS.at(i));
    }
    QCOMPARE(waited, expectedDelays);
    if (answerAt < 0) {
        // With no answer the base query keeps its channel and gains no deviceId key.
        QVERIFY(!query.getBaseQuery().contains("deviceId"));
        QCOMPARE(query.getBaseQuery().value("channel"), QJsonValue("dev"));
    } else {
        QCOMPARE(query.getBaseQuery().value("deviceId"), QJsonValue("dev-9"));
        // Known now: a later call asks nothing.
        test_support::await(query.initDeviceIdQueryParam(source, sleep));
        QCOMPARE(asked, attempts);
    }
}

void TestEnvironment::deviceIdLoopRunsOnce()
{
    CommonQuery query(QJsonObject {});
    int asked = 0;
    auto source = [&]() -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return std::nullopt;
    };
    // A real 10 ms pause keeps the loop running when the second call arrives.
    auto sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(10ms); };
    QCoro::Task<> running = query.initDeviceIdQueryParam(source, sleep);
    // The loop already reports it is running right after the task is created, with its first
    // attempt made, as the count of one below shows.
    QVERIFY(query.isLooking());
    test_support::await(query.initDeviceIdQueryParam(source, sleep)); // returns at once
    QCOMPARE(asked, 1);
    test_support::await(std::move(running));
    // The first loop made all eleven attempts without an identifier.
    QCOMPARE(asked, 11);
    // The loop ended without an identifier: a later call may start a new one.
    test_support::await(
        query.initDeviceIdQueryParam(source, [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; }));
    // The new loop made another eleven attempts, so the total is twenty-two.
    QCOMPARE(asked, 22);
}

void TestEnvironment::versionLabel_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build"); // "-" for none
    QTest::addColumn<QString>("label");
    QTest::newRow("with build") << "0.0.1"
                                << "150"
                                << "0.0.1 (150)";
    QTest::newRow("shell version") << "0.3.6"
                                   << "150"
                                   << "0.3.6 (150)";
    // An empty build is treated like no build: no parentheses are added.
    QTest::newRow("empty build") << "0.0.1"
                                 << ""
                                 << "0.0.1";
    QTest::newRow("no build") << "0.0.1"
                              << "-"
                              << "0.0.1";
}

void TestEnvironment::versionLabel()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, label);
    // "-" in the data stands for no build at all.
    QCOMPARE(appVersionLabel(version, build == "-" ? std::nullopt : std::optional<QString>(build)), label);
}

void TestEnvironment::shellVersion()
{
    using kelo::shell::PermissionSet;
    using kelo::shell::ShellBridge;
    const QString command = QStringLiteral("plugin:app|version");

    // The permission set lists the command, so the handler runs and its text is returned.
    ShellBridge bridge(PermissionSet({command}));
    bridge.registerCommand(
        command, [](const QJsonObject &) -> QCoro::Task<QJsonValue> { co_return QJsonValue("0.3.6"); });
    QCOMPARE(test_support::await(getDesktopShellVersion(&bridge)), std::optional<QString>("0.3.6"));

    // The handler is registered but the permission set is empty, and the lookup yields no value.
    ShellBridge refusing(PermissionSet {});
    refusing.registerCommand(
        command, [](const QJsonObject &) -> QCoro::Task<QJsonValue> { co_return QJsonValue("1"); });
    QVERIFY(!test_support::await(getDesktopShellVersion(&refusing)).has_value());

    ShellBridge failing(PermissionSet({command}));
    failing.registerCommand(command, [command](const QJsonObject &) -> QCoro::Task<QJsonValue> {
        // A ShellError from the handler also yields no value rather than reaching the test.
        throw kelo::shell::ShellError(command, "broken");
        // The unreachable co_return makes this lambda a coroutine, as the task type requires.
        co_return QJsonValue();
    });
    QVERIFY(!test_support::await(getDesktopShellVersion(&failing)).has_value());
    // A null bridge gives no value too.
    QVERIFY(!test_support::await(getDesktopShellVersion(nullptr)).has_value());
}

void TestEnvironment::marketRegion_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("region");
    QTest::newRow("overseas") << "overseas"
                              << "overseas";
    QTest::newRow("cn") << "cn"
                        << "cn";
    // The match is case-sensitive: only exact "overseas" gives that region, and anything else,
    // even empty text, gives "cn".
    QTest::newRow("case differs") << "Overseas"
                                  << "cn";
    QTest::newRow("empty") << ""
                           << "cn";
}

void TestEnvironment::marketRegion()
{
    QFETCH(QString, setting);
    QFETCH(QString, region);
    QCOMPARE(marketRegionFrom(setting), region);
    // The default login area code is "1" when overseas and "86" otherwise.
    QCOMPARE(getDefaultLoginAreaCode(), isOverseas() ? QStringLiteral("1") : QStringLiteral("86"));
}

// Runs the tests with a QCoreApplication, so no GUI is needed; the moc include that follows is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
