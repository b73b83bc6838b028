/*
 * Test doubles for the realtime client's socket layer. FakeSocketFactory hands the client a
 * factory callable that logs each open request (url and protocols) and builds a FakeSocket
 * registered in a shared list of live sockets, so a test can reach the newest one through last().
 * The test pushes server frames in with deliver, simulates a disconnect with drop (both call the
 * handlers the client installed), and reads what the client sent through sent, sentFrames and
 * sentTypes. readyFrame and outboxFrame build the two kinds of inbound frames. A socket leaves the
 * live list when destroyed, so the list holds only sockets the client still owns.
 */
#pragma once

#include "messaging/RealtimeClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <memory>

// Sockets the test drives by hand: it delivers frames and closes, and reads what the client sent.
namespace test_support {

struct FakeSocketLog {
    struct Opened {
        QString url;
        QStringList protocols;
    };
    QList<Opened> opened;
};

class FakeSocket final : public kelo::messaging::RealtimeSocket {
public:
    // The list is shared with the factory, so the test can find every socket that currently
    // exists.
    explicit FakeSocket(std::shared_ptr<QList<FakeSocket *>> live)
        : m_live(std::move(live))
    {
        m_live->append(this);
    }
    // Unregisters itself so the shared list never keeps a dangling pointer after the client
    // destroys the socket.
    ~FakeSocket() override { m_live->removeAll(this); }

    void send(const QString &text) override { sent.append(text); }
    // Only records the call; no onclose fires, so the client sees a close event only when the test
    // calls drop.
    void close(int code, const QString &reason) override
    {
        closedWith = code;
        closeReason = reason;
    }

    void deliver(const QString &text)
    {
        if (onmessage) {
            onmessage(text);
        }
    }
    void deliver(const QJsonObject &frame) { deliver(QString::fromUtf8(QJsonDocument(frame).toJson())); }
    // 1006 is the WebSocket code for an abnormal closure. The handler is copied before the call so
    // it stays alive even if the client replaces onclose or destroys this socket while handling
    // it.
    void drop(int code = 1006)
    {
        if (onclose) {
            auto handler = onclose;
            handler(code, QString());
        }
    }
    // Text that is not a JSON object parses to an empty object, so its type reads as an empty
    // string in sentTypes.
    QList<QJsonObject> sentFrames() const
    {
        QList<QJsonObject> frames;
        for (const QString &text : sent) {
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        }
        return frames;
    }
    QStringList sentTypes() const
    {
        QStringList types;
        for (const auto &frame : sentFrames()) {
            types << frame.value(QStringLiteral("type")).toString();
        }
        return types;
    }

    QStringList sent;
    // Stays -1 until close is called.
    int closedWith = -1;
    QString closeReason;

private:
    std::shared_ptr<QList<FakeSocket *>> m_live;
};

// The factory: every socket it opens is logged and stays reachable through `sockets` while alive.
struct FakeSocketFactory {
    std::shared_ptr<QList<FakeSocket *>> sockets = std::make_shared<QList<FakeSocket *>>();
    std::shared_ptr<FakeSocketLog> log = std::make_shared<FakeSocketLog>();

    kelo::messaging::RealtimeSocketFactory factory() const
    {
        auto live = sockets;
        auto opened = log;
        return [live, opened](const QString &url, const QStringList &protocols) {
            // Logged before the socket is built, so openCount counts every attempt, including
            // sockets already destroyed.
            opened->opened.append({url, protocols});
            return std::make_unique<FakeSocket>(live);
        };
    }
    // Null when no socket is alive, for example after the client dropped the last one.
    FakeSocket *last() const { return sockets->isEmpty() ? nullptr : sockets->last(); }
    int openCount() const { return int(log->opened.size()); }
};

inline QJsonObject readyFrame(const QJsonValue &data = QJsonValue::Undefined)
{
    QJsonObject frame {{QStringLiteral("type"), QStringLiteral("ready")}};
    if (!data.isUndefined()) {
        // Without data the frame has no payload at all, rather than a payload with a null data
        // field.
        frame.insert(QStringLiteral("payload"), QJsonObject {{QStringLiteral("data"), data}});
    }
    return frame;
}

inline QJsonObject outboxFrame(const QJsonValue &data, const QString &msgId = {})
{
    QJsonObject frame {{QStringLiteral("type"), QStringLiteral("event")},
        {QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("event"), QStringLiteral("im.outbox")}, {QStringLiteral("data"), data}}}};
    // The msgId key is omitted when the id is empty.
    if (!msgId.isEmpty()) {
        frame.insert(QStringLiteral("msgId"), msgId);
    }
    return frame;
}

} // namespace test_support
