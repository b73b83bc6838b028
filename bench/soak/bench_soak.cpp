// Soak: two client engines chat with each other and with Rova for an hour of simulated time. Mika
// talks to the devserver through the fault proxy, Jun straight to it; the clients' clocks and the
// devserver's move on together. Each client sends a text every 5 s (every 30 s one of them asks
// Rova, who also answers unasked now and then), Mika sends a picture every 2 minutes, her socket is
// cut every 3 minutes, and every 5 minutes both close their chat, Mika opens her private chat with
// Rova, asks it something and closes it, and both open the group again.
//
// After 10 simulated minutes of warm-up the process's resident memory is sampled every simulated
// minute against the messages sent so far; the run prints the least-squares slope per 1,000
// messages, and the file handles, sockets, clock timers and Qt objects (by class) alive with both
// chats open at the start and at the end. Every text and picture sent must be stored exactly once.
//
// The clocks stand still after each step until no send is on its way, so that a slow build's network
// does not fall ever further behind them. Failed requests and sends are printed as they happen.
//
// Options through the environment: KELO_SOAK_MINUTES (simulated minutes, default 60, at least 11);
// KELO_SOAK_FORGET_CACHES=1 empties both clients' message caches while their chats are closed every 5
// minutes (the cache keeps every message seen since sign-in, by design: without it, the slope shows
// what else grows).
#include "core/analytics/AnalyticsEvent.h"
#include "core/analytics/AnalyticsSink.h"
#include "messaging/DeviceUploadApi.h"
#include "messaging/upload/AttachmentUploader.h"
#include "tests/fault/FaultRig.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <unistd.h>
#include <unordered_set>

// Qt's hook table (qhooks_p.h): callbacks run by every QObject's constructor and destructor.
extern quintptr qtHookData[];

using namespace fault_test;

namespace {

constexpr int STEP_S = 5; // a text from each client
constexpr int ASK_ROVA_S = 30;
constexpr int PICTURE_S = 120;
constexpr int CUT_S = 180;
constexpr int REOPEN_S = 300;
constexpr int WARM_UP_S = 600;
constexpr qint64 TICK_MS = 1000; // the clocks move in ticks, the event loop running between them

// Every QObject alive, through Qt's object hooks (for the count at the start and at the end).
namespace live_objects {

enum HookIndex { HookDataVersion = 0, HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };

std::mutex mutex;
std::unordered_set<QObject *> &objects()
{
    static auto *set = new std::unordered_set<QObject *>(); // never freed: hooks may run at exit
    return *set;
}

void add(QObject *object)
{
    const std::lock_guard lock(mutex);
    objects().insert(object);
}

void remove(QObject *object)
{
    const std::lock_guard lock(mutex);
    objects().erase(object);
}

bool install()
{
    if (qtHookData[HookDataVersion] < 1 || qtHookData[HookDataSize] <= RemoveQObject || qtHookData[AddQObject] != 0
        || qtHookData[RemoveQObject] != 0) {
        return false;
    }
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&add);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&remove);
    return true;
}

const bool installed = install();

// The objects of this thread by class name (the others may be under construction or destruction).
QMap<QString, int> byClass()
{
    QMap<QString, int> counts;
    const std::lock_guard lock(mutex);
    for (QObject *object : objects()) {
        if (object->thread() == QThread::currentThread()) {
            ++counts[QString::fromLatin1(object->metaObject()->className())];
        }
    }
    return counts;
}

// Qt timers registered by the objects of this thread (QTimer, QBasicTimer, startTimer).
int registeredTimers()
{
    int count = 0;
    auto *dispatcher = QAbstractEventDispatcher::instance();
    const std::lock_guard lock(mutex);
    for (QObject *object : objects()) {
        if (object->thread() == QThread::currentThread()) {
            count += int(dispatcher->registeredTimers(object).size());
        }
    }
    return count;
}

} // namespace live_objects

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Census {
    int files = 0;
    int sockets = 0;
    int clockTimers = 0; // timers of the clients' clocks still held by the code
    int armedClockTimers = 0;
    int qtTimers = 0;
    QMap<QString, int> objects;
    int objectTotal() const { return std::accumulate(objects.cbegin(), objects.cend(), 0); }
};

// Least-squares slope of y over x.
double slope(const QList<QPair<double, double>> &points)
{
    const double n = double(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// One client: its engine and the chat it has open (if any), with what it sent.
class Client {
public:
    Client(const QString &wsUrl, chat_test::User &user)
        : engine(wsUrl, user)
    {
    }

    bool open(const QString &conversationId)
    {
        chat = std::make_unique<ChatController>(engine.h.deps());
        QSignalSpy settled(chat.get(), &ChatController::openSettled);
        chat->setConversationId(conversationId);
        return settled.wait(15000) && settled.first().at(1).toBool();
    }

    void close() { chat.reset(); }

    void say(const QString &text)
    {
        chat->send(text);
        sent[chat->currentConversationId()] << Sent {chat->pending()->rows().constLast().clientMessageId, text};
    }

    bool showsAgentReplyAfter(qint64 seq) const
    {
        const QSet<QString> agents = chat->agentParticipantIds();
        return std::any_of(chat->workingList().cbegin(), chat->workingList().cend(), [&](const auto &m) {
            return m.conversationSeq > double(seq) && agents.contains(m.senderParticipantId.value_or(QString()));
        });
    }

    qint64 lastSeq() const
    {
        return chat->workingList().isEmpty() ? 0 : qint64(chat->workingList().constLast().conversationSeq);
    }

    int messagesSent() const
    {
        int n = 0;
        for (const auto &list : sent) {
            n += int(list.size());
        }
        return n;
    }

    Engine engine;
    std::unique_ptr<ChatController> chat;
    QHash<QString, QList<Sent>> sent; // by conversation
};

// How the stored messages of a conversation match what was sent into it.
struct Check {
    int sent = 0;
    int arrived = 0;
    int duplicated = 0;
};

Check check(const World &world, const QString &conversationId, const QList<Sent> &sent)
{
    QHash<QString, int> copies;
    for (const Sent &s : sent) {
        copies.insert(s.clientMessageId, 0);
    }
    QHash<QString, QString> textById;
    for (const Sent &s : sent) {
        textById.insert(s.clientMessageId, s.text);
    }
    for (const Stored &m : world.stored(conversationId)) {
        const auto it = copies.find(m.clientMessageId);
        if (it != copies.end() && textById.value(m.clientMessageId) == m.text) {
            ++*it;
        }
    }
    Check c;
    c.sent = int(sent.size());
    for (const int n : std::as_const(copies)) {
        c.arrived += n > 0 ? 1 : 0;
        c.duplicated += std::max(0, n - 1);
    }
    return c;
}

} // namespace

class BenchSoak : public QObject {
    Q_OBJECT

    std::unique_ptr<World> m_world;
    std::unique_ptr<Client> m_mika;
    std::unique_ptr<Client> m_jun;
    QString m_direct; // Mika's private chat with Rova

    // Moves both clients' clocks (tick by tick, the event loop running in between) and the server's.
    bool advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += TICK_MS) {
            const qint64 step = std::min(TICK_MS, ms - done);
            m_mika->engine.h.clock.advanceBy(step);
            m_jun->engine.h.clock.advanceBy(step);
            QTest::qWait(10);
        }
        return m_world->server.advanceClock(ms);
    }

    bool bothReady()
    {
        auto ready = [](Client &c) { return c.engine.h.realtime.getStatus() == QLatin1String(WS_STATUS_READY); };
        for (int i = 0; i < 60 && !(ready(*m_mika) && ready(*m_jun)); ++i) {
            advance(TICK_MS);
        }
        return ready(*m_mika) && ready(*m_jun);
    }

    // Waits (in real time, the clocks standing still) until no send of either open chat is on its
    // way. A step of the clocks takes a few milliseconds while a request through the proxy of a
    // sanitizer build takes hundreds: without this, sends fall further behind the clock at every
    // step and the run measures the rig's speed instead of the product. False when something was
    // still on its way after 20 s.
    bool settle()
    {
        auto busy = [](const Client &c) {
            if (!c.chat || !c.chat->pending()) {
                return false;
            }
            const auto &rows = c.chat->pending()->rows();
            return std::any_of(rows.cbegin(), rows.cend(), [](const auto &row) { return !row.isFailed(); });
        };
        return QTest::qWaitFor([&] { return !busy(*m_mika) && !busy(*m_jun); }, 20000);
    }

    // With both chats open on the group, ready, and nothing in flight.
    Census census()
    {
        advance(5000);
        QTest::qWait(300);
        Census c;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &name : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
            ++c.files;
            char target[256] = {};
            const ssize_t n = readlink(qPrintable(fds.filePath(name)), target, sizeof(target) - 1);
            c.sockets += n > 0 && QByteArray(target, int(n)).startsWith("socket:") ? 1 : 0;
        }
        for (Client *client : {m_mika.get(), m_jun.get()}) {
            c.clockTimers += client->engine.h.clock.liveTimers();
            c.armedClockTimers += client->engine.h.clock.activeTimers();
        }
        c.qtTimers = live_objects::registeredTimers();
        c.objects = live_objects::byClass();
        return c;
    }

    // Mika's private chat with Rova: opened, one question, Rova's answer, closed.
    bool visitRova(int second)
    {
        if (!m_mika->open(m_direct)) {
            return false;
        }
        const qint64 before = m_mika->lastSeq();
        m_mika->say(QStringLiteral("How is the island at %1 s?").arg(second));
        QElapsedTimer real;
        real.start();
        while (!m_mika->showsAgentReplyAfter(before) && real.elapsed() < 10000) {
            advance(TICK_MS);
        }
        const bool answered = m_mika->showsAgentReplyAfter(before);
        m_mika->close();
        return answered;
    }

    // Mika sends a picture with a caption, uploaded as the composer does it.
    bool sendPicture(kelo::messaging::AttachmentUploader &uploader, const QString &path, int second)
    {
        const QString clientMessageId = newClientMessageId();
        const kelo::messaging::PickedImage asset {QUrl::fromLocalFile(path).toString(), QStringLiteral("soak.jpg"),
            QStringLiteral("image/jpeg"), 640, 480, QFileInfo(path).size()};
        try {
            const UploadedImage remote
                = kelo::waitFor(uploader.uploadMessageImage(asset, {m_world->group, clientMessageId}));
            const QString caption = QStringLiteral("a picture at %1 s").arg(second);
            m_mika->chat->sendComposed(caption,
                {kelo::messaging::ComposerImage {
                    clientMessageId, asset.fileUri, remote.width, remote.height, remote, asset}});
            m_pictures << clientMessageId;
            for (const auto &row : m_mika->chat->pending()->rows()) {
                if (row.isText() && row.text == caption) {
                    m_mika->sent[m_world->group] << Sent {row.clientMessageId, caption};
                    return true;
                }
            }
            return false;
        } catch (const std::exception &error) {
            qWarning("picture upload failed: %s", error.what());
            return false;
        }
    }

    QStringList m_pictures; // client message ids of the pictures

    // Prints every failed send and every send refused for want of an identity since the last call,
    // with the simulated second, then forgets the recorded analytics events (a sink that kept them
    // all would grow with the run and show up in the memory slope).
    void traceFailures(int second)
    {
        for (Client *client : {m_mika.get(), m_jun.get()}) {
            auto &events = client->engine.h.sink->events;
            for (const auto &event : std::as_const(events)) {
                const bool failedSend = event.name == QLatin1String(kelo::core::AnalyticsEvent::ChatMessageSendResult)
                    && event.props.value(QStringLiteral("outcome")).toString() == QLatin1String("fail");
                const bool noIdentity
                    = event.name == QLatin1String(kelo::core::AnalyticsEvent::ChatSendEndpointMissing);
                if ((failedSend || noIdentity) && m_tracedFailures < 40) {
                    ++m_tracedFailures;
                    std::printf("soak: %d s: %s: %s %s\n", second, client == m_mika.get() ? "Mika" : "Jun",
                        qPrintable(event.name), QJsonDocument(event.props).toJson(QJsonDocument::Compact).constData());
                }
            }
            events.clear();
        }
        std::fflush(stdout);
    }
    int m_tracedFailures = 0;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(live_objects::installed, "Qt's object hooks are taken or missing");
    }

    void anHourOfChat()
    {
        bool ok = false;
        const int asked = qEnvironmentVariableIntValue("KELO_SOAK_MINUTES", &ok);
        // The message cache keeps every message of the chats opened since sign-in; emptied at every
        // reopen, the slope shows what else grows.
        const bool forgetCaches = qEnvironmentVariableIntValue("KELO_SOAK_FORGET_CACHES") != 0;
        // The memory is sampled after 10 minutes of warm-up: a run is at least 11 minutes long.
        const int minutes = ok && asked > 0 ? std::max(11, asked) : 60;
        std::printf("soak: %d simulated minutes (KELO_SOAK_MINUTES=%s)\n", minutes,
            qEnvironmentVariableIsSet("KELO_SOAK_MINUTES") ? qPrintable(qEnvironmentVariable("KELO_SOAK_MINUTES"))
                                                           : "unset");

        m_world = std::make_unique<World>(200, QStringList {QStringLiteral("--test-clock-control")});
        QVERIFY2(m_world->start(), qPrintable(m_world->server.errorString()));
        World &world = *m_world;
        m_direct = chat_test::conversationsOf(world.mika.user).direct;
        QVERIFY(!m_direct.isEmpty());
        m_mika = std::make_unique<Client>(world.proxy.wsUrl(), world.mika.user);
        m_jun = std::make_unique<Client>(world.server.wsUrl().toString(), world.jun.user);

        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString picture = files.filePath(QStringLiteral("soak.jpg"));
        {
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(QColor(40, 120, 200));
            for (int y = 80; y < 280; ++y) {
                for (int x = 100; x < 400; ++x) {
                    image.setPixel(x, y, qRgb(240, 200 - (y - 80) / 2, 60 + (x - 100) / 3));
                }
            }
            QVERIFY(image.save(picture, "JPEG", 85));
        }
        kelo::messaging::UploadApi uploadApi(*world.mika.user.http);
        QNetworkAccessManager storage;
        kelo::messaging::AttachmentUploader uploader({&uploadApi, &storage, nullptr, {}, std::chrono::seconds(20)});
        m_mika->engine.h.uploader = &uploader;

        int second = 0;
        *world.mika.onSettled = [&second](const kelo::core::RequestReport &report) {
            if (report.outcome != QLatin1String("success")) {
                std::printf("soak: %d s: Mika's %s %s took %lld ms: %s %s\n", second, qPrintable(report.method),
                    qPrintable(report.path), static_cast<long long>(report.durationMs), qPrintable(report.outcome),
                    qPrintable(report.errorMessage.value_or(QString())));
            }
        };
        QVERIFY(m_mika->open(world.group));
        QVERIFY(m_jun->open(world.group));
        QVERIFY(bothReady());
        const Census before = census();
        const int socketsBefore = m_mika->engine.socketsOpened() + m_jun->engine.socketsOpened();
        const double rssStart = residentMiB();

        QList<QPair<double, double>> samples; // (messages sent so far, RSS MiB)
        int failedOpens = 0;
        int unansweredVisits = 0;
        int failedPictures = 0;
        int unsettledSteps = 0;
        QElapsedTimer real;
        real.start();
        for (second = STEP_S; second <= minutes * 60; second += STEP_S) {
            const bool ask = second % ASK_ROVA_S == 0;
            m_mika->say(ask && second % (2 * ASK_ROVA_S) == 0 ? QStringLiteral("Rova, what now at %1?").arg(second)
                                                              : QStringLiteral("mika at %1 s").arg(second));
            m_jun->say(ask && second % (2 * ASK_ROVA_S) != 0 ? QStringLiteral("Rova, and you at %1?").arg(second)
                                                             : QStringLiteral("jun at %1 s").arg(second));
            if (second % PICTURE_S == 0 && !sendPicture(uploader, picture, second)) {
                ++failedPictures;
            }
            advance(STEP_S * 1000);
            unsettledSteps += settle() ? 0 : 1;
            traceFailures(second);
            // Nothing counts them here: a log that grows is not the client's.
            world.proxy.clearRequestLines();
            m_mika->engine.h.api.calls.clear();
            m_jun->engine.h.api.calls.clear();
            if (second % CUT_S == 0) {
                world.proxy.cut(FaultProxy::Kind::WebSocket);
            }
            if (second % REOPEN_S == 0) {
                m_mika->close();
                m_jun->close();
                if (forgetCaches) {
                    m_mika->engine.h.cache.reset();
                    m_jun->engine.h.cache.reset();
                }
                const bool answered = visitRova(second);
                const bool mikaOpened = m_mika->open(world.group);
                const bool junOpened = m_jun->open(world.group);
                if (!answered || !mikaOpened || !junOpened) {
                    std::printf("soak: %d s: Rova %s; Mika's group %s, Jun's group %s\n", second,
                        answered ? "answered" : "did not answer", mikaOpened ? "opened" : "failed to open",
                        junOpened ? "opened" : "failed to open");
                }
                unansweredVisits += answered ? 0 : 1;
                failedOpens += (mikaOpened ? 0 : 1) + (junOpened ? 0 : 1);
            }
            if (second % 60 == 0 && second > WARM_UP_S) {
                samples.append({double(m_mika->messagesSent() + m_jun->messagesSent()), residentMiB()});
            }
        }
        QVERIFY(bothReady());
        const Census after = census();
        const double seconds = double(real.elapsed()) / 1000.0;

        const QList<Stored> group = world.stored(world.group);
        const QSet<QString> agents = m_mika->chat->agentParticipantIds();
        const int rovaMessages = int(std::count_if(
            group.cbegin(), group.cend(), [&](const Stored &m) { return agents.contains(m.senderParticipantId); }));
        Check texts;
        for (Client *client : {m_mika.get(), m_jun.get()}) {
            for (auto it = client->sent.cbegin(); it != client->sent.cend(); ++it) {
                const Check c = check(world, it.key(), it.value());
                texts.sent += c.sent;
                texts.arrived += c.arrived;
                texts.duplicated += c.duplicated;
            }
        }
        // Where the texts that did not arrive are: still pending, failed (waiting for Retry) or gone.
        for (Client *client : {m_mika.get(), m_jun.get()}) {
            int pending = 0;
            int failed = 0;
            for (const auto &row : client->chat->pending()->rows()) {
                ++pending;
                failed += row.failed ? 1 : 0;
            }
            QStringList missing;
            for (auto it = client->sent.cbegin(); it != client->sent.cend(); ++it) {
                QSet<QString> stored;
                for (const Stored &m : world.stored(it.key())) {
                    stored.insert(m.clientMessageId);
                }
                for (const Sent &sent : it.value()) {
                    if (!stored.contains(sent.clientMessageId)) {
                        missing << sent.text;
                    }
                }
            }
            std::printf("soak: %s: %d texts sent, %lld not stored (%s), %d rows pending in the open chat (%d "
                        "failed), %lld texts in the unsent store\n",
                client == m_mika.get() ? "Mika" : "Jun", client->messagesSent(), static_cast<long long>(missing.size()),
                qPrintable(missing.mid(0, 6).join(QStringLiteral("; "))), pending, failed,
                static_cast<long long>(client->engine.h.unsent.texts(world.group).size()));
        }
        // Each picture: stored, or its row in Mika's open chat (with its upload state), or nowhere.
        {
            QSet<QString> storedIds;
            for (const Stored &m : group) {
                storedIds.insert(m.clientMessageId);
            }
            for (const QString &id : std::as_const(m_pictures)) {
                if (storedIds.contains(id)) {
                    continue;
                }
                const auto *row = m_mika->chat->pending()->find(id);
                std::printf("soak: picture %s not stored: %s\n", qPrintable(id),
                    row ? qPrintable(QStringLiteral("a pending row, upload state %1").arg(row->uploadState))
                        : "no row in the open chat");
            }
        }
        int picturesStored = 0;
        int picturesDuplicated = 0;
        {
            QHash<QString, int> copies;
            for (const Stored &m : group) {
                if (m_pictures.contains(m.clientMessageId)) {
                    ++copies[m.clientMessageId];
                }
            }
            for (const int n : std::as_const(copies)) {
                ++picturesStored;
                picturesDuplicated += n - 1;
            }
        }

        // The message cache keeps every message of the chats opened since sign-in (nothing is
        // evicted while the same user is signed in): part of the slope is that, by design.
        qsizetype cached = 0;
        for (Client *client : {m_mika.get(), m_jun.get()}) {
            for (const QString &id : client->engine.h.cache.cachedConversationIds()) {
                cached += client->engine.h.cache.shownMessages(id).size();
            }
        }
        const double perThousand = slope(samples) * 1000.0;
        std::printf("soak: %d simulated minutes in %.0f s; %d texts sent (%d arrived, %d duplicated, %d lost), "
                    "%lld pictures (%d stored, %d duplicated), %d messages from Rova in the group; %d sockets "
                    "opened; %d chats failed to open, %d of Rova's answers missing, %d pictures failed; %d steps "
                    "with a send still on its way after 20 s\n",
            minutes, seconds, texts.sent, texts.arrived, texts.duplicated, texts.sent - texts.arrived,
            static_cast<long long>(m_pictures.size()), picturesStored, picturesDuplicated, rovaMessages,
            m_mika->engine.socketsOpened() + m_jun->engine.socketsOpened() - socketsBefore, failedOpens,
            unansweredVisits, failedPictures, unsettledSteps);
        std::printf("soak: RSS %.1f MiB at the start, %.1f -> %.1f MiB after warm-up (%lld samples); slope %.3f MiB "
                    "per 1,000 messages sent; %lld messages held in the two clients' caches at the end\n",
            rssStart, samples.isEmpty() ? 0 : samples.first().second, samples.isEmpty() ? 0 : samples.last().second,
            static_cast<long long>(samples.size()), perThousand, static_cast<long long>(cached));
        std::printf("soak: at the start -> at the end (both chats open): file handles %d -> %d, sockets %d -> %d, "
                    "clock timers %d -> %d (armed %d -> %d), Qt timers %d -> %d, Qt objects %d -> %d\n",
            before.files, after.files, before.sockets, after.sockets, before.clockTimers, after.clockTimers,
            before.armedClockTimers, after.armedClockTimers, before.qtTimers, after.qtTimers, before.objectTotal(),
            after.objectTotal());
        QStringList grown;
        QSet<QString> classes(before.objects.keyBegin(), before.objects.keyEnd());
        for (auto it = after.objects.cbegin(); it != after.objects.cend(); ++it) {
            classes.insert(it.key());
        }
        for (const QString &name : std::as_const(classes)) {
            const int delta = after.objects.value(name) - before.objects.value(name);
            if (delta != 0) {
                grown << QStringLiteral("%1 %2%3").arg(name, delta > 0 ? QStringLiteral("+") : QString()).arg(delta);
            }
        }
        grown.sort();
        std::printf("soak: Qt objects whose count changed: %s\n",
            grown.isEmpty() ? "none" : qPrintable(grown.join(QStringLiteral(", "))));
        std::fflush(stdout);

        QVERIFY(!samples.isEmpty());
        QCOMPARE(texts.arrived, texts.sent);
        QCOMPARE(texts.duplicated, 0);
        QCOMPARE(picturesStored, int(m_pictures.size()));
        QCOMPARE(picturesDuplicated, 0);
        QCOMPARE(failedOpens, 0);
        QCOMPARE(unsettledSteps, 0);

        *world.mika.onSettled = nullptr;
        m_mika->engine.h.uploader = nullptr;
        m_mika.reset();
        m_jun.reset();
        m_world.reset();
    }
};

int main(int argc, char **argv)
{
    // An hour of simulated time takes longer than QtTest's default five minutes per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(4 * 60 * 60 * 1000));
    }
    QCoreApplication app(argc, argv);
    BenchSoak bench;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_soak.moc"
