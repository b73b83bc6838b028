/*
 * Adapts QWebSocket to the RealtimeSocket callback interface and builds RealtimeClient instances
 * from the app's URL, token, socket factory and clock. PlatformWebSocket first checks every
 * sub-protocol, then forwards Qt's signals to the onopen, onmessage, onerror and onclose callbacks
 * that the client sets. Its destructor leaves the QWebSocket to the event loop, so a close
 * handshake can finish after the adapter is gone. createAppRealtimeClient returns a factory that
 * copies the options once and combines them with each caller's status and event callbacks.
 */
#include "messaging/AppRealtime.h"

#include "messaging/RealtimeFrames.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace kelo::messaging {

namespace {

class PlatformWebSocket final : public RealtimeSocket {
public:
    // The QWebSocket has no parent, so the destructor is what schedules its deletion. Every
    // connection uses the socket as its context, which lets the destructor's single disconnect
    // silence all of them.
    PlatformWebSocket(const QString &url, const QStringList &protocols)
        : m_socket(new QWebSocket())
    {
        QObject::connect(m_socket, &QWebSocket::connected, m_socket, [this] {
            if (onopen) {
                onopen();
            }
        });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket, [this](const QString &text) {
            if (onmessage) {
                onmessage(text);
            }
        });
        // Binary frames are decoded as UTF-8 and delivered the same way as text.
        QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, m_socket, [this](const QByteArray &data) {
            if (onmessage) {
                onmessage(QString::fromUtf8(data));
            }
        });
        QObject::connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), m_socket,
            [this](QAbstractSocket::SocketError) {
                if (onerror) {
                    onerror(QStringLiteral("websocket error"));
                }
            });
        QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] {
            const int code = int(m_socket->closeCode());
            const QString reason = m_socket->closeReason();
            if (onclose) {
                auto handler = onclose; // the handler may destroy this adapter
                handler(code, reason);
            }
        });

        for (const QString &protocol : protocols) {
            // One bad protocol, such as one containing a space or '=', stops the whole open.
            if (!isValidSubprotocol(protocol)) {
                // Never open without the token: report a close, as a refused handshake would.
                QTimer::singleShot(0, m_socket, [this] {
                    if (onclose) {
                        auto handler = onclose;
                        handler(0, QString());
                    }
                });
                return;
            }
        }
        // The socket layer closes (1009, too much data) before a message past the bound is buffered.
        m_socket->setMaxAllowedIncomingMessageSize(quint64(MAX_INCOMING_MESSAGE_BYTES));
        m_socket->setMaxAllowedIncomingFrameSize(quint64(MAX_INCOMING_MESSAGE_BYTES));
        QWebSocketHandshakeOptions options;
        options.setSubprotocols(protocols);
        m_socket->open(QNetworkRequest(QUrl(url)), options);
    }

    ~PlatformWebSocket() override
    {
        QWebSocket *socket = m_socket;
        // All callbacks are cut first, because the lambdas capture this, which is being destroyed.
        QObject::disconnect(socket, nullptr, socket, nullptr);
        // A socket that never connected, or has already closed, only needs a deferred delete.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
            return;
        }
        // Let a close handshake finish, but never wait long for it.
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // Whichever comes first, disconnected or this 5-second timer, deletes the socket. The
        // timer uses the socket as its context, so it is dropped along with the socket.
        QTimer::singleShot(5000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->close();
        } else {
            // A socket that is still connecting or already closing cannot run a close handshake,
            // so it is aborted.
            socket->abort();
        }
    }

    void send(const QString &text) override { m_socket->sendTextMessage(text); }

    void close(int code, const QString &reason) override
    {
        m_socket->close(QWebSocketProtocol::CloseCode(code), reason);
    }

private:
    QWebSocket *m_socket;
};

} // namespace

bool isValidSubprotocol(const QString &protocol)
{
    if (protocol.isEmpty()) {
        return false;
    }
    for (const QChar c : protocol) {
        const char16_t u = c.unicode();
        // For example, "v1.token" passes, while "a b", "x=y" or any non-ASCII character fails.
        if (u < 0x21 || u > 0x7e || u == u'/' || u == u'=' || u == u',' || u == u';' || u == u'"') {
            return false;
        }
    }
    return true;
}

std::unique_ptr<RealtimeSocket> openPlatformWebSocket(const QString &url, const QStringList &protocols)
{
    return std::make_unique<PlatformWebSocket>(url, protocols);
}

RealtimeClientFactory createAppRealtimeClient(AppRealtimeOptions options)
{
    // The options are copied into the factory, so later changes to the caller's struct do not
    // reach it; each call builds a new client.
    return [options](std::function<void(const QString &)> onStatusChange,
               std::function<void(const core::ImOutboxEvent &)> onOutboxEvent) {
        RealtimeClientOptions client;
        client.wsUrl = options.wsUrl;
        client.getAccessToken = options.accessToken;
        client.socketFactory = options.socketFactory;
        client.clock = options.clock;
        // The caller's callbacks are moved in, while wsUrl, the token, the socket factory and the
        // clock come from the captured options on every call.
        client.onStatusChange = std::move(onStatusChange);
        client.onOutboxEvent = std::move(onOutboxEvent);
        return std::make_unique<RealtimeClient>(std::move(client));
    };
}

} // namespace kelo::messaging
