// The chat screen over a chat whose cache holds 5,000 messages (plain texts, the agent's Markdown,
// quotes): the time from creating the screen to its first frame, and the frame times while the
// list is scrolled from the newest message to the oldest in fixed steps. Run it on a real display
// or under Xvfb (xvfb-run -a); it prints its figures. Not run by ctest.
//
// Only ChatScreen.qml and its list's objectName ("chatList") are relied on, not how rows are drawn.
//
// Beside each wall-clock time the CPU time of the GUI thread (which also renders, with the software
// renderer) is printed: on a busy machine it moves much less than the wall clock.
//
// Options: --step <points per frame> (default 240), --messages <count> (default 5000), --no-reuse
// (the list makes a new delegate for every row it shows instead of reusing the ones it scrolled past).
#include "chat/messages/CardTracker.h"
#include "chat/messages/MessageLinks.h"
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "core/i18n/I18n.h"
#include "frame/Router.h"
#include "messaging/AppRealtime.h"
#include "messaging/Clock.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/ImApi.h"
#include "messaging/RealtimeManager.h"
#include "messaging/SessionSource.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ChatSessionApi.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/chat/MessageCacheStore.h"
#include "shell/FontRegistry.h"
#include "shell/QmlSingleton.h"
#include "tests/messaging/FakeSocket.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

Q_IMPORT_QML_PLUGIN(Kelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatSessionPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatScreenPlugin)

using namespace kelo::messaging;

namespace {

const QString CONVERSATION = QStringLiteral("c-bench");
const QString ME = QStringLiteral("p-me");
const QString FRIEND = QStringLiteral("p-amy");
const QString ROVA = QStringLiteral("p-rova");

const char *const MARKDOWN[] = {
    "Here is the plan for **Saturday**:\n\n1. Meet at the *harbour*\n2. Lunch at noon\n3. Boat trip\n\n"
    "> Bring a jacket, the wind picks up after three.",
    "| Day | Tide | Wind |\n|---|---|---|\n| Sat | 1.2 m | 12 km/h |\n| Sun | 0.9 m | 20 km/h |\n\n"
    "Sunday looks *choppy*.",
    "To rename the file run:\n\n```\nmv notes.txt notes-2026.txt\n```\n\nthen check it with `ls -l`.",
    "## Reminder\n\n- water the plants\n- call the landlord about the **heating**\n- book the train",
};

const char *const TEXTS[] = {
    "ok",
    "See you at seven?",
    "I just got back from the market, they had the good bread again so I bought two.",
    "Did anyone check whether the ferry still runs on Sundays in winter? Last year it stopped in November and "
    "we had to take the long way round through the mountains, which took almost three hours.",
    "haha yes",
    "Sounds good to me 👍",
};

kelo::core::ImMessage message(int seq)
{
    kelo::core::ImMessage m;
    m.messageId = QStringLiteral("m-%1").arg(seq, 6, 10, QLatin1Char('0'));
    m.conversationId = CONVERSATION;
    m.conversationSeq = seq;
    m.messageType = QStringLiteral("TEXT");
    m.displayStatus = QStringLiteral("NORMAL");
    // Two minutes apart, so time dividers show only now and then.
    m.serverReceivedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000LL + seq * 120LL, Qt::UTC).toString(Qt::ISODate);
    QString text;
    if (seq % 6 == 0) {
        m.senderParticipantId = ROVA;
        text = QString::fromUtf8(MARKDOWN[(seq / 6) % std::size(MARKDOWN)]);
    } else {
        m.senderParticipantId = seq % 2 ? FRIEND : ME;
        text = QString::fromUtf8(TEXTS[seq % std::size(TEXTS)]);
    }
    m.displayPayload = QJsonObject {{QStringLiteral("text"), text}};
    m.displayTextPreview = text.left(80);
    if (seq % 25 == 0 && seq > 1) {
        kelo::core::ImQuotedMessage quote;
        quote.messageId = QStringLiteral("m-%1").arg(seq - 1, 6, 10, QLatin1Char('0'));
        quote.senderParticipantId = FRIEND;
        quote.senderDisplayName = QStringLiteral("Amy");
        quote.messageType = QStringLiteral("TEXT");
        quote.sourceDisplayStatus = QStringLiteral("NORMAL");
        quote.quoteState = QStringLiteral("AVAILABLE");
        quote.contentPreview = QString::fromUtf8(TEXTS[(seq - 1) % std::size(TEXTS)]).left(40);
        m.quotedMessageId = quote.messageId;
        m.quotedMessage = quote;
    }
    return m;
}

kelo::core::ImParticipantList participants()
{
    kelo::core::ImParticipantList list;
    list.myParticipantId = ME;
    list.participants = {{ME, QStringLiteral("USER"), {}, QStringLiteral("Me"), {}, {}},
        {FRIEND, QStringLiteral("USER"), {}, QStringLiteral("Amy"), {}, {}},
        {ROVA, QStringLiteral("AI_AGENT"), {}, QStringLiteral("Rova"), {}, {}}};
    return list;
}

// The service as the open sees it once everything is cached: nothing newer, nothing older.
class QuietChatApi final : public ChatSessionApi {
public:
    QCoro::Task<kelo::core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo) override
    {
        co_return kelo::core::ImEndpointUpsertResponse {QStringLiteral("ep-bench"), {}, {}};
    }
    QCoro::Task<kelo::core::ImParticipantList> listParticipants(QString) override { co_return participants(); }
    QCoro::Task<kelo::core::ImMessagePage> fetchMessages(QString, FetchMessagesOptions) override
    {
        co_return kelo::core::ImMessagePage {{}, {}, false};
    }
    QCoro::Task<> markRead(QString, MarkReadBody) override { co_return; }
};

// Every dependency of the screen, without a service: the socket never opens and the API answers
// from memory.
struct World {
    World()
        : http(kelo::core::HttpClientOptions {
            [] { return QStringLiteral("http://127.0.0.1:9"); }, {}, {}, {}, {}, {}, std::chrono::milliseconds(1000)})
        , im(http)
        , groupCount([]() -> QCoro::Task<GroupList> { co_return GroupList {}; }, session)
        , conversations(groupCount, session)
        , realtime(
              RealtimeManagerOptions {createAppRealtimeClient({[] { return QStringLiteral("ws://127.0.0.1:9/ws"); },
                                          [] { return QString(); }, &clock, sockets.factory()}),
                  {}})
        , cache(&session)
        , typing(clock, &session)
        , storage(dir.filePath(QStringLiteral("s.json")))
        , drafts(storage, session, clock)
        , analytics(std::make_shared<kelo::core::RecordingSink>())
        , context(ChatSessionDeps {api, im, realtime, cache, typing, drafts, groupCount, conversations, analytics,
              clock, [] { return QStringLiteral("app-bench"); }})
        , i18n(QStringLiteral("en-US"), kelo::i18n::RESOURCES())
        , cards(&analytics, [](const QString &) { return std::optional<QString>(); })
        , links([](const QString &) {})
    {
        session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u-bench"), QStringLiteral("t"));
    }

    void fill(int count)
    {
        MessageList all;
        all.reserve(count);
        for (int seq = 1; seq <= count; ++seq) {
            all.append(message(seq));
        }
        cache.seed(CONVERSATION, all, false);
        const auto people = participants();
        cache.seedParticipants(CONVERSATION, people.participants, people.myParticipantId);
    }

    void provideTo(QQmlEngine &engine)
    {
        kelo::provideQmlSingleton(engine, &i18n);
        kelo::provideQmlSingleton(engine, &router);
        kelo::provideQmlSingleton(engine, &toasts);
        kelo::provideQmlSingleton(engine, &alerts);
        kelo::provideQmlSingleton(engine, &groupCount);
        kelo::provideQmlSingleton(engine, &conversations);
        kelo::provideQmlSingleton(engine, &drafts);
        kelo::provideQmlSingleton(engine, &context);
        kelo::provideQmlSingleton(engine, &cards);
        kelo::provideQmlSingleton(engine, &links);
    }

    SystemClock clock;
    ManualSessionSource session;
    kelo::core::HttpClient http;
    ImApi im;
    QuietChatApi api;
    GroupCountStore groupCount;
    ConversationsStore conversations;
    test_support::FakeSocketFactory sockets;
    RealtimeManager realtime;
    MessageCacheStore cache;
    AgentTypingStore typing;
    QTemporaryDir dir;
    kelo::core::LocalStorage storage;
    ChatDraftStore drafts;
    kelo::core::Analytics analytics;
    ChatSessionContext context;
    kelo::i18n::I18n i18n;
    kelo::frame::Router router {QStringLiteral("/chat/") + CONVERSATION};
    kelo::ui::ToastStore toasts;
    kelo::ui::AlertDialogStore alerts;
    kelo::chat::CardTracker cards;
    kelo::chat::MessageLinks links;
};

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Waits for the window's next frame swap; its time in milliseconds from `since`, or nothing when
// no frame came within `timeoutMs`.
std::optional<double> nextFrame(QQuickWindow &window, const QElapsedTimer &since, int timeoutMs = 2000)
{
    QEventLoop loop;
    std::optional<double> at;
    const auto swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        at = double(since.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(swapped);
    return at;
}

struct Summary {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Summary summarize(QList<double> times)
{
    Summary s;
    if (times.isEmpty()) {
        return s;
    }
    std::sort(times.begin(), times.end());
    s.median = times.at(times.size() / 2);
    s.p95 = times.at(std::min(times.size() - 1, qsizetype(double(times.size()) * 0.95)));
    s.max = times.last();
    return s;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item == nullptr || item->objectName() == name) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

struct Opened {
    double firstFrameMs = -1; // creating the screen to its first frame
    double listShownMs = -1; // to the first frame that shows the filled list
    double listShownCpuMs = -1; // GUI thread CPU time to that frame
    int rowsMade = 0; // delegates the list had made by that frame
};

// Creates the screen in `view` and waits until the list shows rows.
Opened openScreen(QQuickView &view)
{
    Opened opened;
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, &opened, &clock, cpuStart] {
        const double at = double(clock.nsecsElapsed()) / 1e6;
        if (opened.firstFrameMs < 0) {
            opened.firstFrameMs = at;
        }
        QQuickItem *list = findItem(view.rootObject(), QStringLiteral("chatList"));
        if (opened.listShownMs < 0 && list != nullptr && list->isVisible() && list->property("count").toInt() > 0) {
            opened.listShownMs = at;
            opened.listShownCpuMs = threadCpuMs() - cpuStart;
            if (auto *content = list->property("contentItem").value<QQuickItem *>()) {
                opened.rowsMade = int(content->childItems().size());
            }
        }
    });
    view.setInitialProperties({{QStringLiteral("params"),
        QVariantMap {
            {QStringLiteral("conversationId"), CONVERSATION}, {QStringLiteral("kind"), QStringLiteral("group")}}}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatScreen/qml/ChatScreen.qml")));
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (opened.listShownMs < 0 && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QObject::disconnect(&view, &QQuickWindow::frameSwapped, &view, nullptr);
    return opened;
}

struct Scrolled {
    QList<double> frames;
    QList<double> cpu; // GUI thread CPU time of each frame
    int missed = 0;
    double totalMs = 0;
};

// Scrolls from the newest message (the bottom) to the oldest in fixed steps, one frame each.
Scrolled scrollToOldest(QQuickWindow &window, QQuickItem *list, double step)
{
    Scrolled scrolled;
    QElapsedTimer total;
    total.start();
    for (int guard = 0; guard < 100000; ++guard) {
        const double origin = list->property("originY").toDouble();
        const double y = list->property("contentY").toDouble();
        if (y <= origin + 0.5) {
            break;
        }
        QElapsedTimer frame;
        frame.start();
        const double cpuStart = threadCpuMs();
        list->setProperty("contentY", std::max(origin, y - step));
        if (const auto at = nextFrame(window, frame)) {
            scrolled.frames.append(*at);
            scrolled.cpu.append(threadCpuMs() - cpuStart);
        } else {
            ++scrolled.missed;
        }
    }
    scrolled.totalMs = double(total.nsecsElapsed()) / 1e6;
    return scrolled;
}

// A ListView of wrapped plain texts, positioned at its end like the chat; the list, or null.
QQuickItem *openReference(QQuickView &view, const QStringList &texts)
{
    view.setInitialProperties({{QStringLiteral("texts"), texts}});
    view.setSource(QUrl(QStringLiteral("qrc:/bench/ReferenceList.qml")));
    view.show();
    QQuickItem *list = view.rootObject();
    if (list == nullptr) {
        for (const auto &error : view.errors()) {
            std::fprintf(stderr, "  %s\n", qPrintable(error.toString()));
        }
        return nullptr;
    }
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && !nextFrame(view, waited)) { }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    // Frame times measure the work, not the display's refresh: no waiting for vertical blank.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("Points scrolled per frame."),
        QStringLiteral("points"), QStringLiteral("240"));
    const QCommandLineOption countOption(QStringLiteral("messages"), QStringLiteral("Messages in the cache."),
        QStringLiteral("count"), QStringLiteral("5000"));
    const QCommandLineOption noReuseOption(
        QStringLiteral("no-reuse"), QStringLiteral("Turn the list's delegate reuse off before scrolling."));
    parser.addOptions({stepOption, countOption, noReuseOption});
    parser.process(app);
    const double step = std::max(1.0, parser.value(stepOption).toDouble());
    const int count = std::max(1, parser.value(countOption).toInt());

    kelo::shell::FontRegistry::registerDesignFonts();
    World world;
    QElapsedTimer filling;
    filling.start();
    world.fill(count);
    const double fillMs = double(filling.nsecsElapsed()) / 1e6;

    QQuickView view;
    world.provideTo(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(480, 760);

    const Opened opened = openScreen(view);
    if (view.status() != QQuickView::Ready || opened.listShownMs < 0) {
        std::fprintf(stderr, "the chat screen did not show its list:\n");
        for (const auto &error : view.errors()) {
            std::fprintf(stderr, "  %s\n", qPrintable(error.toString()));
        }
        return 1;
    }
    QQuickItem *list = findItem(view.rootObject(), QStringLiteral("chatList"));
    const bool reuse = !parser.isSet(noReuseOption);
    if (!reuse) {
        list->setProperty("reuseItems", false);
    }

    const int rows = list->property("count").toInt();
    const Scrolled scrolled = scrollToOldest(view, list, step);
    const Summary s = summarize(scrolled.frames);

    // The same chat opened again in a new window with a QML engine of its own: what the program's
    // first start up (fonts, the graphics context) no longer adds; the QML types are loaded again.
    // graphics context, the first QML types) no longer adds.
    view.close();
    QQuickView again;
    world.provideTo(*again.engine());
    again.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    again.setResizeMode(QQuickView::SizeRootObjectToView);
    again.resize(480, 760);
    const Opened reopened = openScreen(again);
    again.close();

    // Once more, in the first window's engine, after the first screen is gone: a chat opened again
    // in a running program (one engine holds every screen), its QML types loaded already.
    view.setSource(QUrl());
    QQuickView third(view.engine(), nullptr);
    third.setResizeMode(QQuickView::SizeRootObjectToView);
    third.resize(480, 760);
    const Opened sameEngine = openScreen(third);
    third.close();

    // The reference: a plain ListView of the same texts under the same renderer.
    QStringList texts;
    texts.reserve(count);
    for (int seq = 1; seq <= count; ++seq) {
        texts.append(message(seq).displayPayload.value_or(QJsonObject {}).value(QStringLiteral("text")).toString());
    }
    QQuickView plain;
    plain.setResizeMode(QQuickView::SizeRootObjectToView);
    plain.resize(480, 760);
    QQuickItem *plainList = openReference(plain, texts);
    const Scrolled plainScrolled = plainList != nullptr ? scrollToOldest(plain, plainList, step) : Scrolled {};
    const Summary r = summarize(plainScrolled.frames);

    std::printf("chat screen, %d messages in the cache (%d list rows), window %dx%d, %s, delegate reuse %s\n", count,
        rows, view.width(), view.height(), qPrintable(QGuiApplication::platformName()), reuse ? "on" : "off");
    std::printf("  cache filled in %.1f ms\n", fillMs);
    std::printf("  first open in the process: screen created to first frame %.1f ms, to the first frame with the "
                "list %.1f ms (GUI thread CPU %.1f ms, %d rows made)\n",
        opened.firstFrameMs, opened.listShownMs, opened.listShownCpuMs, opened.rowsMade);
    std::printf("  second open, new window: to first frame %.1f ms, to the first frame with the list %.1f ms (GUI "
                "thread CPU %.1f ms, %d rows made)\n",
        reopened.firstFrameMs, reopened.listShownMs, reopened.listShownCpuMs, reopened.rowsMade);
    std::printf("  third open, new window in the first one's QML engine: to first frame %.1f ms, to the first frame "
                "with the list %.1f ms (GUI thread CPU %.1f ms, %d rows made)\n",
        sameEngine.firstFrameMs, sameEngine.listShownMs, sameEngine.listShownCpuMs, sameEngine.rowsMade);
    const Summary sc = summarize(scrolled.cpu);
    std::printf("  scrolled newest to oldest in %lld frames of %.0f points (%.1f s): median %.2f ms, p95 %.2f ms, "
                "max %.2f ms%s; GUI thread CPU per frame: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
        qsizetype(scrolled.frames.size()), step, scrolled.totalMs / 1000, s.median, s.p95, s.max,
        scrolled.missed > 0 ? qPrintable(QStringLiteral(", %1 steps without a frame").arg(scrolled.missed)) : "",
        sc.median, sc.p95, sc.max);
    const Summary rc = summarize(plainScrolled.cpu);
    std::printf("  reference, a plain ListView of the same texts: %lld frames (%.1f s): median %.2f ms, p95 %.2f ms, "
                "max %.2f ms; p95 ratio %.2fx; GUI thread CPU per frame: median %.2f ms, p95 %.2f ms, max %.2f ms; "
                "p95 ratio %.2fx\n",
        qsizetype(plainScrolled.frames.size()), plainScrolled.totalMs / 1000, r.median, r.p95, r.max,
        r.p95 > 0 ? s.p95 / r.p95 : 0.0, rc.median, rc.p95, rc.max, rc.p95 > 0 ? sc.p95 / rc.p95 : 0.0);
    return scrolled.frames.isEmpty() ? 1 : 0;
}
