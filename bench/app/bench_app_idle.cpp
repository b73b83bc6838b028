// The whole program left alone, as a person leaves it: the CPU it uses while nothing changes on
// screen, and its memory, in three states: the sign-in screen (signed out), the Messages tab of an
// account on ten islands, and an open chat (both signed in, with the realtime socket up). Then the
// memory after twenty chats were opened and closed one after the other.
//
// The program is built the way tests/e2e/AppHarness builds it (services, QML engine, root window),
// in this process, against a devserver this benchmark starts with an in-memory database. The account
// and its islands are made through the service before the program signs in through its own screen.
//
// CPU is the process's own CPU clock (every thread, in microseconds, not the 10 ms ticks of
// /proc/PID/stat), read over a window after the state has settled; wake-ups are the context switches
// of all its threads over that window. While signed in, the realtime heartbeat (every 25 s) is part
// of the cost: a window of 10 s sees one or none, so use --seconds 50 to average it in. RSS is read
// from /proc/self/smaps_rollup; it includes this benchmark's own small share (QtTest, the harness).
//
// Options: --renderer software|hardware|auto (default auto: what Qt picks for this platform),
// --seconds N (idle window, default 10), --settle N (seconds before a window, default 12: longer than
// the 10 s after which a text cursor stops blinking), --chats N (default 20), --no-blink-limit (the
// text cursor blinks for ever, as Qt's default does). Run under Xvfb for a real renderer:
//   xvfb-run -a build/local/bench/app/bench_app_idle --renderer software
#include "app/AppServices.h"
#include "app/MessagingServices.h"
#include "core/spaces/IslandApi.h"
#include "frame/Router.h"
#include "messaging/RealtimeManager.h"
#include "shell/Async.h"
#include "shell/CursorBlinkLimit.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>

using kelo::testing::DevServerProcess;

namespace {

constexpr int kNetworkMs = 20000;

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Context switches of every thread of this process (voluntary and not): how often it woke up.
qint64 contextSwitches()
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

double rssMiB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Rss:")) {
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

struct Idle {
    double cpuMs = 0;
    qint64 wakeUps = 0;
    double seconds = 0;
    double rss = 0;
};

// Runs the event loop for `ms`, as the program's own loop would (QTest::qWait polls every 10 ms).
void runFor(double ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the program run untouched for `settleS`, then measures a window of `windowS`.
Idle idleFor(double settleS, double windowS)
{
    runFor(settleS * 1000);
    Idle idle;
    const double cpu0 = processCpuMs();
    const qint64 switches0 = contextSwitches();
    QElapsedTimer clock;
    clock.start();
    runFor(windowS * 1000);
    idle.seconds = double(clock.nsecsElapsed()) / 1e9;
    idle.cpuMs = processCpuMs() - cpu0;
    idle.wakeUps = contextSwitches() - switches0;
    idle.rss = rssMiB();
    return idle;
}

void report(const char *state, const Idle &idle)
{
    const double per10 = idle.seconds > 0 ? 10.0 / idle.seconds : 0;
    std::printf("  %-34s CPU %7.2f ms per 10 s, %6.1f wake-ups per 10 s, RSS %6.1f MiB, %d threads\n", state,
        idle.cpuMs * per10, double(idle.wakeUps) * per10, idle.rss, threadCount());
    std::fflush(stdout);
}

QString rendererName(QQuickWindow *window)
{
    const QSGRendererInterface *renderer = window->rendererInterface();
    if (renderer == nullptr) {
        return QStringLiteral("unknown");
    }
    switch (renderer->graphicsApi()) {
    case QSGRendererInterface::Software:
        return QStringLiteral("software");
    case QSGRendererInterface::OpenGL:
        return QStringLiteral("OpenGL");
    case QSGRendererInterface::Vulkan:
        return QStringLiteral("Vulkan");
    default:
        return QStringLiteral("other (%1)").arg(int(renderer->graphicsApi()));
    }
}

void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item == nullptr) {
        return;
    }
    if (item->objectName() == name && item->isVisible()) {
        out.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collectNamed(child, name, out);
    }
}

// The account's islands, made through the service: `count` pairings, each joined by a partner and
// each with the owner's private chat with its agent.
void makeIslands(const DevServerProcess &server, const QString &ownerPhone, int count)
{
    chat_test::User owner = chat_test::signIn(server, ownerPhone);
    for (int i = 0; i < count; ++i) {
        kelo::spaces::PairCreateInput input;
        input.selfNickname = QStringLiteral("Mika");
        input.partnerNickname = QStringLiteral("Jun %1").arg(i + 1);
        const auto pairing = kelo::waitFor(kelo::spaces::callKeloPairCreate(*owner.http, input));
        chat_test::User partner
            = chat_test::signIn(server, QStringLiteral("139000001%1").arg(i, 2, 10, QLatin1Char('0')));
        kelo::waitFor(
            kelo::spaces::callKeloJoin(*partner.http, pairing.inviteCode, QStringLiteral("Jun %1").arg(i + 1)));
        // The island's private chat with its agent: the Messages tab shows it under the group.
        kelo::waitFor(kelo::spaces::callKeloCreateDirectAi(*owner.http, pairing.spaceNo));
    }
}

// Opens the chat behind the `index`th row named `rowName` of the Messages tab the way a screen reader
// does, waits for its list, and goes back. Empty on success.
QString openAndClose(kelo::e2e::AppHarness &app, QQuickItem *listView, int island, const QString &rowName)
{
    QMetaObject::invokeMethod(listView, "positionViewAtIndex", Q_ARG(int, island), Q_ARG(int, 1 /* Beginning */));
    QQuickItem *delegate = nullptr;
    QMetaObject::invokeMethod(listView, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, island));
    QQuickItem *row = kelo::e2e::AppHarness::visibleIn(delegate, rowName);
    if (row == nullptr || !app.press(row)) {
        return QStringLiteral("no %1 on island %2").arg(rowName).arg(island);
    }
    kelo::frame::Router &router = app.services().router();
    if (!QTest::qWaitFor([&] { return router.currentPath().startsWith(QLatin1String("/chat/")); }, kNetworkMs)
        || app.waitVisible(QStringLiteral("chatList"), kNetworkMs) == nullptr) {
        return QStringLiteral("the chat of island %1 did not open").arg(island);
    }
    QTest::qWait(300); // its first page lands and draws
    if (!app.click(app.waitVisible(QStringLiteral("chatBack")))
        || !QTest::qWaitFor([&] { return router.currentPath() == QLatin1String("/"); }, 5000)) {
        return QStringLiteral("could not go back from island %1").arg(island);
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rendererOption(QStringLiteral("renderer"), QStringLiteral("software, hardware or auto."),
        QStringLiteral("name"), QStringLiteral("auto"));
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"), QStringLiteral("Idle window."), QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("Untouched time before a window."),
        QStringLiteral("s"), QStringLiteral("12"));
    const QCommandLineOption chatsOption(
        QStringLiteral("chats"), QStringLiteral("Chats opened and closed."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption noBlinkLimit(
        QStringLiteral("no-blink-limit"), QStringLiteral("Let a focused field's cursor blink for ever."));
    parser.addOptions({rendererOption, secondsOption, settleOption, chatsOption, noBlinkLimit});
    parser.process(app);
    const QString renderer = parser.value(rendererOption);
    if (renderer == QLatin1String("software")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else if (renderer == QLatin1String("hardware")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    const double seconds = std::max(1.0, parser.value(secondsOption).toDouble());
    const double settle = std::max(0.0, parser.value(settleOption).toDouble());
    const int chats = std::max(0, parser.value(chatsOption).toInt());

    kelo::e2e::prepareTestProgram();
    std::unique_ptr<kelo::shell::CursorBlinkLimit> blinkLimit;
    if (!parser.isSet(noBlinkLimit)) {
        blinkLimit = std::make_unique<kelo::shell::CursorBlinkLimit>();
    }

    constexpr int kIslands = 10;
    DevServerProcess server({.agentDelayMs = 0,
        .extraArguments = {QStringLiteral("--quiet"), QStringLiteral("--island-limit"), QString::number(kIslands)}});
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString phone = QStringLiteral("13900000001");
    QElapsedTimer sinceCodeAsked;
    sinceCodeAsked.start();
    try {
        makeIslands(server, phone, kIslands);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the islands could not be made: %s\n", error.what());
        return 1;
    }

    kelo::e2e::AppHarness harness;
    if (const QString failure = harness.start(server.baseUrl(), server.wsUrl()); !failure.isEmpty()) {
        std::fprintf(stderr, "the program did not start: %s\n", qPrintable(failure));
        return 1;
    }
    if (harness.waitVisible(QStringLiteral("loginPhoneField"), kNetworkMs) == nullptr) {
        std::fprintf(stderr, "no sign-in screen\n");
        return 1;
    }
    std::printf("the program idle, %s platform, %s renderer, cursor blink %s, windows of %.0f s after %.0f s\n",
        qPrintable(QGuiApplication::platformName()), qPrintable(rendererName(harness.window())),
        blinkLimit ? "stops after 10 s without input" : "never stops", seconds, settle);
    report("sign-in screen (signed out)", idleFor(settle, seconds));

    // The service takes one code request per number in 30 s.
    QTest::qWait(int(std::max<qint64>(0, 31000 - sinceCodeAsked.elapsed())));
    if (const QString failure = harness.signIn(phone, server.otp()); !failure.isEmpty()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(failure));
        return 1;
    }
    QList<QQuickItem *> groups;
    const bool listed = QTest::qWaitFor(
        [&] {
            groups.clear();
            collectNamed(harness.window()->contentItem(), QStringLiteral("groupRow"), groups);
            return !groups.isEmpty();
        },
        kNetworkMs);
    const bool socketUp = QTest::qWaitFor(
        [&] { return harness.services().messaging().realtime().getStatus() == QLatin1String("ready"); }, kNetworkMs);
    QQuickItem *listView = harness.waitVisible(QStringLiteral("conversationListView"), kNetworkMs);
    if (!listed || listView == nullptr || !socketUp) {
        std::fprintf(stderr, "no Messages tab with the socket up:\n%s\n", qPrintable(harness.dumpTree()));
        return 1;
    }
    const int islands = std::max(1, listView->property("count").toInt());
    const Idle messages = idleFor(settle, seconds);
    report(qPrintable(QStringLiteral("Messages tab (%1 islands)").arg(islands)), messages);

    // An open chat, the composer's field focused.
    if (const QString failure = openAndClose(harness, listView, 0, QStringLiteral("groupRow")); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    QMetaObject::invokeMethod(listView, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
    QQuickItem *firstDelegate = nullptr;
    QMetaObject::invokeMethod(listView, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, firstDelegate), Q_ARG(int, 0));
    harness.press(kelo::e2e::AppHarness::visibleIn(firstDelegate, QStringLiteral("groupRow")));
    QQuickItem *field = harness.waitVisible(QStringLiteral("composerField"), kNetworkMs);
    if (field == nullptr) {
        std::fprintf(stderr, "no open chat\n");
        return 1;
    }
    harness.click(field);
    report("open group chat, composer focused", idleFor(settle, seconds));
    if (!harness.click(harness.waitVisible(QStringLiteral("chatBack")))
        || !QTest::qWaitFor([&] { return harness.services().router().currentPath() == QLatin1String("/"); }, 5000)) {
        std::fprintf(stderr, "could not leave the open chat\n");
        return 1;
    }

    // Twenty chats, one after the other: each island's group and private chat.
    const Idle before = idleFor(3, 1);
    int opened = 0;
    for (int i = 0; opened < chats; ++i) {
        const QString rowName = (i / islands) % 2 == 0 ? QStringLiteral("groupRow") : QStringLiteral("privateRow");
        if (const QString failure = openAndClose(harness, listView, i % islands, rowName); !failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 1;
        }
        ++opened;
    }
    const Idle after = idleFor(3, 1);
    qmlEngine(harness.window())->collectGarbage();
    QTest::qWait(500);
    malloc_trim(0);
    const double afterTrim = rssMiB();
    std::printf("  %d chats opened and closed: RSS %.1f MiB before (one chat opened already; %.1f MiB on the "
                "Messages tab before any), %.1f MiB after (%+.1f MiB); %.1f MiB after the QML collector and "
                "malloc_trim (%+.1f MiB)\n",
        opened, before.rss, messages.rss, after.rss, after.rss - before.rss, afterTrim, afterTrim - before.rss);
    return 0;
}
