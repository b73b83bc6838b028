// Load run: one kelo-devserver process, 50 signed-in users (25 matched islands), each with one realtime
// socket. Two phases:
//   steady   - sends at a fixed rate (open loop) for a few seconds;
//   saturate - every user keeps one send in flight (closed loop: each answer starts the next send).
// For each phase it prints sends per second, send latency (request to answer) and event delivery latency
// (request start to the MESSAGE_ACCEPTED frame on the partner's socket), p50 and p99.
// At the end every conversation is read back: each accepted send must be stored exactly once, and every
// send's event must have reached the partner's socket.
// The sockets behave as the app's do: each acknowledges every event and sends a heartbeat (the server
// closes a socket it has not heard from in three heartbeat intervals).
// Options through the environment: KELO_BENCH_USERS (even, default 50), KELO_BENCH_RATE (steady sends/s,
// default 200), KELO_BENCH_SECONDS (per phase, default 10; 60 for a minute under load).
#include "tests/support/DevServerProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <algorithm>
#include <memory>
#include <vector>

using kelo::testing::DevServerProcess;

namespace {

struct User {
    QString token;
    QString group;
    QString participantId;
    QString endpointId;
    int partner = -1;
    std::unique_ptr<QNetworkAccessManager> net;
    std::unique_ptr<QWebSocket> socket;
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<qsizetype>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

QJsonObject waitJson(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return o;
}
} // namespace

class BenchDevServerLoad : public QObject {
    Q_OBJECT

    DevServerProcess m_server {{.agentDelayMs = 0, .extraArguments = {QStringLiteral("--quiet")}}};
    int m_userCount = 0;
    std::vector<User> m_users;
    QSet<QString> m_accepted; // client message ids the service accepted, over every phase
    int m_eventsMissing = 0;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_sentAt; // client message id -> request start (ns)
    QList<double> m_sendMs;
    QList<double> m_deliveryMs;
    int m_sent = 0;
    int m_failed = 0;
    QMap<QString, int> m_failures; // reason -> count, over the phase
    bool m_saturating = false; // closed loop: each answer starts that user's next send
    QTimer m_heartbeat;
    quint64 m_frames = 0;
    quint64 m_heartbeats = 0;
    QMap<QString, int> m_socketsClosed; // close code and reason -> sockets the server closed

    QNetworkRequest request(const User &u, const QString &path, const QUrlQuery &query = {}) const
    {
        QUrl url = m_server.baseUrl();
        url.setPath(path);
        url.setQuery(query);
        QNetworkRequest r(url);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!u.token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + u.token.toLatin1());
        return r;
    }

    QJsonObject post(User &u, const QString &path, const QJsonObject &body, const QUrlQuery &query = {})
    {
        return waitJson(u.net->post(request(u, path, query), QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    void signIn(int i)
    {
        User &u = m_users[i];
        u.net = std::make_unique<QNetworkAccessManager>();
        const QUrlQuery q {{QStringLiteral("phoneNumber"), QStringLiteral("137%1").arg(i, 8, 10, QLatin1Char('0'))},
            {QStringLiteral("areaCode"), QStringLiteral("86")}};
        post(u, QStringLiteral("/api/auth/send-otp"), {}, q);
        QUrlQuery v = q;
        v.addQueryItem(QStringLiteral("otp"), m_server.otp());
        u.token = post(u, QStringLiteral("/api/auth/verify-otp"), {}, v)
                      .value(QStringLiteral("data"))
                      .toObject()
                      .value(QStringLiteral("accessToken"))
                      .toString();
        u.endpointId = post(u, QStringLiteral("/api/im/endpoints/upsert"),
            {{QStringLiteral("clientType"), QStringLiteral("WEB")},
                {QStringLiteral("installId"), QStringLiteral("bench-%1").arg(i)}})
                           .value(QStringLiteral("data"))
                           .toObject()
                           .value(QStringLiteral("endpointId"))
                           .toString();
    }

    void openSocket(int i)
    {
        User &u = m_users[i];
        u.socket = std::make_unique<QWebSocket>();
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("quorel.im.v1"), QStringLiteral("bearer.") + u.token});
        QObject::connect(u.socket.get(), &QWebSocket::disconnected, this, [this, i] {
            const QWebSocket &socket = *m_users[size_t(i)].socket;
            ++m_socketsClosed[QStringLiteral("%1 %2").arg(int(socket.closeCode())).arg(socket.closeReason())];
        });
        QObject::connect(u.socket.get(), &QWebSocket::textMessageReceived, this, [this, i](const QString &text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            // As the app does: every event is acknowledged, and the socket says it is alive (below).
            if (frame.value(QStringLiteral("type")).toString() == QLatin1String("event")) {
                m_users[size_t(i)].socket->sendTextMessage(clientFrame(QStringLiteral("ack"),
                    {{QStringLiteral("messageId"), frame.value(QStringLiteral("msgId")).toString()}}));
            }
            const QJsonObject event
                = frame.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject();
            if (event.value(QStringLiteral("eventType")).toString() != QLatin1String("MESSAGE_ACCEPTED"))
                return;
            const QJsonObject message
                = event.value(QStringLiteral("payload")).toObject().value(QStringLiteral("message")).toObject();
            // Delivery is measured on the partner's socket only (the sender's own echo is not counted).
            if (message.value(QStringLiteral("senderParticipantId")).toString() == m_users[i].participantId)
                return;
            // The text carries the client message id: the event may arrive before the send's own answer.
            const QString clientId = message.value(QStringLiteral("displayPayload"))
                                         .toObject()
                                         .value(QStringLiteral("text"))
                                         .toString()
                                         .section(QLatin1Char(' '), -1);
            const auto it = m_sentAt.find(clientId);
            if (it != m_sentAt.end()) {
                m_deliveryMs << static_cast<double>(m_clock.nsecsElapsed() - *it) / 1e6;
                m_sentAt.erase(it);
            }
        });
        u.socket->open(QNetworkRequest(m_server.wsUrl()), options);
    }

    QString clientFrame(const QString &type, const QJsonObject &data)
    {
        const QJsonObject frame {{QStringLiteral("version"), 1}, {QStringLiteral("type"), type},
            {QStringLiteral("msgId"), QStringLiteral("bench-%1").arg(++m_frames)},
            {QStringLiteral("ts"), double(QDateTime::currentMSecsSinceEpoch())},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("data"), data}}}};
        return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    }

    // Every socket's heartbeat, well within the server's silence limit (three 25 s intervals).
    void heartbeat()
    {
        for (User &u : m_users) {
            if (u.socket && u.socket->state() == QAbstractSocket::ConnectedState) {
                u.socket->sendTextMessage(clientFrame(QStringLiteral("ping"),
                    {{QStringLiteral("sequence"), QString::number(++m_heartbeats)},
                        {QStringLiteral("appState"), QStringLiteral("active")}}));
            }
        }
    }

    void sendOne(int i)
    {
        User &u = m_users[i];
        const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject body {{QStringLiteral("conversationId"), u.group},
            {QStringLiteral("senderEndpointId"), u.endpointId},
            {QStringLiteral("senderParticipantId"), u.participantId}, {QStringLiteral("clientMessageId"), clientId},
            {QStringLiteral("messageType"), QStringLiteral("TEXT")},
            {QStringLiteral("payloadSchema"), QStringLiteral("text.v1")},
            {QStringLiteral("payload"),
                QJsonObject {{QStringLiteral("text"), QStringLiteral("load message ") + clientId}}}};
        const qint64 start = m_clock.nsecsElapsed();
        m_sentAt.insert(clientId, start);
        ++m_sent;
        QNetworkReply *reply = u.net->post(
            request(u, QStringLiteral("/api/im/messages/send")), QJsonDocument(body).toJson(QJsonDocument::Compact));
        connect(reply, &QNetworkReply::finished, this, [this, reply, start, clientId, i] {
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            if (answer.value(QStringLiteral("code")).toInt(-1) != 0) {
                ++m_failed;
                // Why, for the report: the envelope's code, or the transport error when there is none.
                ++m_failures[answer.contains(QStringLiteral("code"))
                        ? QStringLiteral("code %1").arg(answer.value(QStringLiteral("code")).toInt())
                        : QStringLiteral("network error %1").arg(int(reply->error()))];
                m_sentAt.remove(clientId);
                return;
            }
            m_sendMs << static_cast<double>(m_clock.nsecsElapsed() - start) / 1e6;
            m_accepted.insert(clientId);
            if (m_saturating)
                sendOne(i);
        });
    }

    void resetFigures()
    {
        m_sentAt.clear();
        m_sendMs.clear();
        m_deliveryMs.clear();
        m_sent = 0;
        m_failed = 0;
        m_failures.clear();
    }

    void report(const char *phase, double seconds)
    {
        std::printf("%s: %d sends in %.1f s = %.0f sends/s (%d failed); send latency p50 %.1f ms, p99 %.1f ms; "
                    "event delivery p50 %.1f ms, p99 %.1f ms (%lld of %lld events seen)\n",
            phase, m_sent, seconds, static_cast<double>(m_sendMs.size()) / seconds, m_failed, percentile(m_sendMs, 0.5),
            percentile(m_sendMs, 0.99), percentile(m_deliveryMs, 0.5), percentile(m_deliveryMs, 0.99),
            static_cast<long long>(m_deliveryMs.size()), static_cast<long long>(m_sendMs.size()));
        for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it) {
            std::printf("  failed with %s: %d\n", qPrintable(it.key()), it.value());
        }
        std::fflush(stdout);
    }

    void drain(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // After a phase: until every send's event has reached the partner (or the bound), so that sends still
    // in flight when the phase stops are not counted as undelivered.
    void settle(int boundMs)
    {
        QElapsedTimer waited;
        waited.start();
        drain(200);
        while (!m_sentAt.isEmpty() && waited.elapsed() < boundMs)
            drain(100);
    }

    static int envInt(const char *name, int fallback)
    {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue(name, &ok);
        return ok && v > 0 ? v : fallback;
    }

private slots:
    void initTestCase()
    {
        m_userCount = envInt("KELO_BENCH_USERS", 50) & ~1;
        m_users.resize(size_t(m_userCount));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        for (int i = 0; i < m_userCount; ++i)
            signIn(i);
        for (int i = 0; i < m_userCount; i += 2) {
            const QJsonObject created = post(m_users[i], QStringLiteral("/api/pairings"),
                {{QStringLiteral("selfNickname"), QStringLiteral("A%1").arg(i)}})
                                            .value(QStringLiteral("data"))
                                            .toObject();
            post(m_users[i + 1], QStringLiteral("/api/pairings/join"),
                {{QStringLiteral("inviteCode"), created.value(QStringLiteral("inviteCode"))}});
            m_users[i].group = m_users[i + 1].group = created.value(QStringLiteral("conversationId")).toString();
            m_users[i].partner = i + 1;
            m_users[i + 1].partner = i;
        }
        for (int i = 0; i < m_userCount; ++i) {
            User &u = m_users[i];
            u.participantId
                = waitJson(u.net->get(request(u, QStringLiteral("/api/im/conversations/%1/participants").arg(u.group))))
                      .value(QStringLiteral("data"))
                      .toObject()
                      .value(QStringLiteral("myParticipantId"))
                      .toString();
            QVERIFY(!u.participantId.isEmpty());
            openSocket(i);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(m_users.begin(), m_users.end(),
                [](const User &u) { return u.socket->state() == QAbstractSocket::ConnectedState; }),
            10000);
        connect(&m_heartbeat, &QTimer::timeout, this, &BenchDevServerLoad::heartbeat);
        m_heartbeat.start(20000);
        m_clock.start();
    }

    void steady()
    {
        const int rate = envInt("KELO_BENCH_RATE", 200);
        const int seconds = envInt("KELO_BENCH_SECONDS", 10);
        resetFigures();
        // Timed by hand, not with QBENCHMARK: QtTest calls a benchmarking function more than once, and a
        // second pass would overwrite the first one's figures and hide its missing events.
        QTimer tick;
        int next = 0;
        const int perTick = std::max(1, rate / 100); // a batch of sends every 10 ms, or one at a lower rate
        connect(&tick, &QTimer::timeout, this, [&] {
            for (int k = 0; k < perTick; ++k)
                sendOne(next++ % m_userCount);
        });
        tick.start(std::max(1, 1000 * perTick / rate));
        drain(seconds * 1000);
        tick.stop();
        settle(30000); // let answers and events arrive
        report("steady", static_cast<double>(seconds));
        m_eventsMissing += int(m_sentAt.size());
        QVERIFY(!m_sendMs.isEmpty());
    }

    void saturate()
    {
        const int seconds = envInt("KELO_BENCH_SECONDS", 10);
        resetFigures();
        m_saturating = true;
        for (int i = 0; i < m_userCount; ++i)
            sendOne(i);
        drain(seconds * 1000);
        m_saturating = false;
        settle(30000);
        report("saturate", static_cast<double>(seconds));
        m_eventsMissing += int(m_sentAt.size());
        QVERIFY(!m_sendMs.isEmpty());
    }

    // Every conversation read back in full: each accepted send stored once; none lost.
    void noMessageLostOrDuplicated()
    {
        QHash<QString, int> stored;
        for (int i = 0; i < m_userCount; i += 2) {
            User &u = m_users[size_t(i)];
            qint64 after = 0;
            for (;;) {
                const QUrlQuery q {{QStringLiteral("afterSeq"), QString::number(after)},
                    {QStringLiteral("limit"), QStringLiteral("100")}};
                const QJsonObject answer = waitJson(
                    u.net->get(request(u, QStringLiteral("/api/im/conversations/%1/messages").arg(u.group), q)));
                // A page that could not be read would count its messages as lost: say so instead.
                QVERIFY2(answer.value(QStringLiteral("code")).toInt(-1) == 0, "a page of the read-back failed");
                const QJsonObject page = answer.value(QStringLiteral("data")).toObject();
                const QJsonArray items = page.value(QStringLiteral("items")).toArray();
                for (const QJsonValue &item : items) {
                    const QString text = item.toObject()
                                             .value(QStringLiteral("displayPayload"))
                                             .toObject()
                                             .value(QStringLiteral("text"))
                                             .toString();
                    if (text.startsWith(QLatin1String("load message "))) {
                        ++stored[text.section(QLatin1Char(' '), -1)];
                    }
                    after
                        = std::max(after, qint64(item.toObject().value(QStringLiteral("conversationSeq")).toDouble()));
                }
                if (items.isEmpty() || !page.value(QStringLiteral("hasMore")).toBool()) {
                    break;
                }
            }
        }
        int duplicated = 0;
        int lost = 0;
        for (const QString &id : std::as_const(m_accepted)) {
            const int copies = stored.value(id);
            duplicated += std::max(0, copies - 1);
            lost += copies == 0 ? 1 : 0;
        }
        std::printf("stored: %lld accepted sends, %lld stored, %d duplicated, %d lost; %d events not delivered\n",
            static_cast<long long>(m_accepted.size()), static_cast<long long>(stored.size()), duplicated, lost,
            m_eventsMissing);
        int closed = 0;
        for (auto it = m_socketsClosed.cbegin(); it != m_socketsClosed.cend(); ++it) {
            std::printf("  sockets closed by the server (%s): %d\n", qPrintable(it.key()), it.value());
            closed += it.value();
        }
        std::fflush(stdout);
        QCOMPARE(closed, 0);
        QCOMPARE(duplicated, 0);
        QCOMPARE(lost, 0);
        QCOMPARE(m_eventsMissing, 0);
    }
};

QTEST_GUILESS_MAIN(BenchDevServerLoad)
#include "bench_devserver_load.moc"
