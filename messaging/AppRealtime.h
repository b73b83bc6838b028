#pragma once

#include "messaging/RealtimeClient.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

// The app wiring of the realtime client: the platform WebSocket, the environment's URL and the
// session's access token.
namespace kelo::messaging {

// A sub-protocol Qt will put on the wire: characters 0x21 to 0x7E except / = , ; " (Qt silently
// drops any other, which would open a connection without the token).
bool isValidSubprotocol(const QString &protocol);

// The platform WebSocket behind RealtimeSocket. Incoming messages are handed on as text; a close
// reports its code (0 when absent) and reason ("" when absent); any error reports "websocket error".
// A protocol list that Qt could not send whole opens nothing and reports a close instead.
std::unique_ptr<RealtimeSocket> openPlatformWebSocket(const QString &url, const QStringList &protocols);

struct AppRealtimeOptions {
    std::function<QString()> wsUrl; // the current environment's realtime URL
    std::function<QString()> accessToken; // the current session's access token, or empty
    Clock *clock = nullptr;
    RealtimeSocketFactory socketFactory = openPlatformWebSocket;
};

// The factory the manager uses: a client with the app's URL, token and socket, and the caller's
// two callbacks laid over them.
using RealtimeClientFactory
    = std::function<std::unique_ptr<RealtimeClient>(std::function<void(const QString &)> onStatusChange,
        std::function<void(const core::ImOutboxEvent &)> onOutboxEvent)>;

RealtimeClientFactory createAppRealtimeClient(AppRealtimeOptions options);

} // namespace kelo::messaging
