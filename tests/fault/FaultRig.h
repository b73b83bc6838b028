#pragma once

// The fault suite's rig: a devserver with its data in a file (so it can be killed and restarted), a
// fault proxy in front of it, and Mika's client engine (chat controller, sender, realtime client and
// lifecycle, no window) talking to the server only through the proxy. Jun talks to the server
// directly and plays the other side of the conversation. What arrived is read from the server's own
// database: every message with its client message id, in sequence order.
#include "messaging/MessageContent.h"
#include "messaging/RealtimeLifecycle.h"
#include "messaging/chat/ChatController.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FaultProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

namespace fault_test {

using namespace kelo::messaging;
using kelo::testing::DevServerProcess;
using kelo::testing::FaultProxy;

// Rova stays quiet within a test: its replies would only add rows.
inline constexpr int AGENT_SILENT_MS = 60000;
// Mika's requests give up after this long without progress (the app's is 30 s); long enough for a
// loaded machine running the sanitizer build.
inline constexpr std::chrono::milliseconds HTTP_TIMEOUT {8000};

// One signed-in user whose HTTP client goes to `origin()` (read at every request) with the token in
// `token` (read at every request, so a test can let it expire or renew it).
struct Account {
    chat_test::User user;
    std::shared_ptr<QString> token = std::make_shared<QString>();
    std::shared_ptr<int> authErrors = std::make_shared<int>(0);
    // Called with every request that settled (set it to watch them).
    std::shared_ptr<std::function<void(const kelo::core::RequestReport &)>> onSettled
        = std::make_shared<std::function<void(const kelo::core::RequestReport &)>>();
};

inline Account signIn(const DevServerProcess &server, const QString &phone, std::function<QString()> origin)
{
    Account account;
    chat_test::User direct = chat_test::signIn(server, phone);
    account.user.userNo = direct.userNo;
    account.user.token = direct.token;
    *account.token = direct.token;
    kelo::core::HttpClientOptions options;
    options.baseUrl = std::move(origin);
    options.accessToken = [token = account.token] { return *token; };
    options.onAuthError = [errors = account.authErrors](int) { ++*errors; };
    options.onRequestSettled = [hook = account.onSettled](const kelo::core::RequestReport &report) {
        if (*hook) {
            (*hook)(report);
        }
    };
    options.transferTimeout = HTTP_TIMEOUT;
    account.user.http = std::make_unique<kelo::core::HttpClient>(options);
    return account;
}

// A message as the server stored it.
struct Stored {
    qint64 seq = 0;
    QString senderParticipantId;
    QString clientMessageId;
    QString text;
};

// A text Mika sent, under the client message id the client gave it.
struct Sent {
    QString clientMessageId;
    QString text;
};

// What became of the sent texts on the server.
struct Tally {
    int sent = 0;
    int arrived = 0; // stored once, with the client id and the text it was sent with
    int duplicated = 0; // stored copies beyond the first (by text: every text of a test is unique)
    int lost = 0;
    QStringList order; // the sent texts as stored, in sequence order
};

class World {
public:
    // `serverArguments`: more command-line options of the devserver (e.g. "--test-clock-control").
    explicit World(int agentDelayMs = AGENT_SILENT_MS, QStringList serverArguments = {})
        : server({.seedDemo = true,
            .agentDelayMs = agentDelayMs,
            .extraArguments = std::move(serverArguments),
            .databasePath = dir.filePath(QStringLiteral("devserver.sqlite")),
            .signingKey = QUuid::createUuid().toByteArray(QUuid::Id128)})
    {
    }

    bool start()
    {
        if (!dir.isValid() || !server.start() || !proxy.listen(server.port())) {
            return false;
        }
        const QStringList phones = server.demoPhoneNumbers();
        mika = signIn(server, phones.at(0), [this] { return proxy.origin(); });
        jun = signIn(server, phones.at(1), [this] { return server.baseUrl().toString(); });
        const auto chats = chat_test::conversationsOf(jun.user);
        group = chats.group;
        return !group.isEmpty();
    }

    // Kills the server (as in a crash) and starts it again; the proxy follows it to its new port.
    bool restartServer()
    {
        server.kill();
        if (!server.start()) {
            return false;
        }
        proxy.setUpstreamPort(server.port());
        return true;
    }

    // Every message of the conversation, in sequence order, read from the server's database.
    QList<Stored> stored(const QString &conversationId) const
    {
        QList<Stored> out;
        const QString name = QStringLiteral("fault-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("devserver.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(
                    QStringLiteral("SELECT seq, sender_participant_id, client_message_id, payload FROM messages "
                                   "WHERE conversation_id = ? ORDER BY seq"));
                query.addBindValue(conversationId);
                query.exec();
                while (query.next()) {
                    const QJsonObject payload = QJsonDocument::fromJson(query.value(3).toByteArray()).object();
                    out.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                        payload.value(QStringLiteral("text")).toString()});
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    Tally tally(const QList<Sent> &sent) const
    {
        Tally t;
        t.sent = int(sent.size());
        QHash<QString, QString> textById;
        QHash<QString, int> copies;
        for (const Sent &s : sent) {
            textById.insert(s.clientMessageId, s.text);
            copies.insert(s.text, 0);
        }
        QSet<QString> arrivedIds;
        for (const Stored &m : stored(group)) {
            if (!copies.contains(m.text)) {
                continue;
            }
            ++copies[m.text];
            t.order << m.text;
            if (textById.value(m.clientMessageId) == m.text && !arrivedIds.contains(m.clientMessageId)) {
                arrivedIds.insert(m.clientMessageId);
            }
        }
        t.arrived = int(arrivedIds.size());
        for (const int n : std::as_const(copies)) {
            t.duplicated += std::max(0, n - 1);
        }
        t.lost = t.sent - t.arrived;
        return t;
    }

    QTemporaryDir dir;
    DevServerProcess server;
    FaultProxy proxy;
    Account mika; // through the proxy
    Account jun; // straight to the server
    QString group;
};

// Mika's client engine, through the proxy. `storageFile` empty: a fresh local storage.
class Engine {
    // Counts every socket the realtime client opens (first before the members that use it).
    std::shared_ptr<int> m_opened = std::make_shared<int>(0);

public:
    explicit Engine(World &world, const QString &storageFile = {})
        : Engine(world.proxy.wsUrl(), world.mika.user, storageFile)
    {
    }

    // Another user's engine, with its socket on `wsUrl` (the server's own, to bypass the proxy).
    Engine(const QString &wsUrl, chat_test::User &user, const QString &storageFile = {})
        : h(wsUrl, user, countingFactory(), storageFile)
        , lifecycle(lifecycleOptions())
        , chat(h.deps())
    {
    }

    // Opens the conversation and waits for its first load.
    bool open(const QString &conversationId)
    {
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(conversationId);
        return settled.wait(15000) && settled.first().at(1).toBool();
    }

    // Sends a text as the user would; returns it with the client message id its row got.
    Sent send(const QString &text)
    {
        chat.send(text);
        return {chat.pending()->rows().constLast().clientMessageId, text};
    }

    QList<Sent> sendMany(const QString &prefix, int count)
    {
        QList<Sent> out;
        for (int i = 0; i < count; ++i) {
            out << send(prefix + QString::number(i));
        }
        return out;
    }

    // Moves the manual clock forward in steps, letting the event loop run between them (sockets
    // and HTTP answers arrive on real time).
    void advance(qint64 ms, qint64 step = 500)
    {
        for (qint64 done = 0; done < ms; done += step) {
            h.clock.advanceBy(std::min(step, ms - done));
            QTest::qWait(15);
        }
    }

    // Runs the clock until `condition` holds or `maxMs` of clock time have passed; then waits up to
    // 10 s more of real time (an answer that is late on the wire, a request timing out).
    bool advanceUntil(const std::function<bool()> &condition, qint64 maxMs, qint64 step = 500)
    {
        QElapsedTimer real;
        real.start();
        qint64 done = 0;
        while (!condition()) {
            if (done < maxMs) {
                h.clock.advanceBy(step);
                done += step;
            } else if (real.elapsed() > 10000) {
                break;
            }
            QTest::qWait(15);
        }
        return condition();
    }

    bool waitForReady(qint64 maxClockMs = 60000)
    {
        return advanceUntil([this] { return h.realtime.getStatus() == QLatin1String(WS_STATUS_READY); }, maxClockMs);
    }

    QStringList failedIds()
    {
        QStringList ids;
        for (const auto &row : chat.pending()->rows()) {
            if (row.failed) {
                ids << row.clientMessageId;
            }
        }
        return ids;
    }

    bool waitForFailed(int count, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (failedIds().size() < count && timer.elapsed() < timeoutMs) {
            QTest::qWait(20);
        }
        return failedIds().size() >= count;
    }

    // Retries failed rows one after another (as a user taps Retry on each), waiting for each.
    bool retryEach(const QStringList &ids, int timeoutMs = 15000)
    {
        for (const QString &id : ids) {
            chat.retry(id);
            QElapsedTimer timer;
            timer.start();
            while (chat.pending()->find(id) && timer.elapsed() < timeoutMs) {
                QTest::qWait(10);
            }
            if (chat.pending()->find(id)) {
                return false;
            }
        }
        return true;
    }

    // How often each of these texts shows in the chat's list (accepted messages, not pending rows).
    QHash<QString, int> shownCounts(const QList<Sent> &sent) const
    {
        QHash<QString, int> counts;
        for (const Sent &s : sent) {
            counts.insert(s.text, 0);
        }
        for (const auto &m : chat.workingList()) {
            const QString text = messageText(m);
            if (counts.contains(text)) {
                ++counts[text];
            }
        }
        return counts;
    }

    bool showsEachOnce(const QList<Sent> &sent) const
    {
        const auto counts = shownCounts(sent);
        return std::all_of(counts.cbegin(), counts.cend(), [](int n) { return n == 1; });
    }

    int socketsOpened() const { return *m_opened; }

    chat_test::Harness h;
    RealtimeLifecycle lifecycle;
    ChatController chat;

private:
    RealtimeSocketFactory countingFactory()
    {
        return [opened = m_opened](const QString &url, const QStringList &protocols) {
            ++*opened;
            return openPlatformWebSocket(url, protocols);
        };
    }

    RealtimeLifecycleOptions lifecycleOptions()
    {
        RealtimeLifecycleOptions options;
        options.session = &h.session;
        options.manager = &h.realtime;
        options.clock = &h.clock;
        options.cache = &h.cache;
        options.fetchMessages = [this](QString id, FetchMessagesOptions o) { return h.im.fetchMessages(id, o); };
        return options;
    }
};

inline QStringList textsOf(const QList<Sent> &sent)
{
    QStringList out;
    for (const Sent &s : sent) {
        out << s.text;
    }
    return out;
}

inline QStringList idsOf(const QList<Sent> &sent)
{
    QStringList out;
    for (const Sent &s : sent) {
        out << s.clientMessageId;
    }
    return out;
}

// One line of the fault table, printed for the report.
inline void report(const QString &fault, const Tally &t, int reconnects)
{
    qInfo().noquote() << QStringLiteral(
        "FAULT-TABLE | %1 | sent %2 | arrived %3 | duplicated %4 | lost %5 | reconnects %6")
                             .arg(fault)
                             .arg(t.sent)
                             .arg(t.arrived)
                             .arg(t.duplicated)
                             .arg(t.lost)
                             .arg(reconnects);
}

} // namespace fault_test
