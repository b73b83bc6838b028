#pragma once

#include <QString>

namespace kelo::devserver::ids {

// Random identifiers for rows the client names in paths: hard to guess, safe in a URL.
QString randomHex(int bytes);
QString conversationId();
QString messageId();
QString participantId();
QString endpointId();
QString inviteCode(); // four characters of an alphabet without look-alikes
QString urlToken(int bytes); // Base64url without padding

// Constant-time comparison of two secrets.
bool secretsEqual(const QByteArray &a, const QByteArray &b);

} // namespace kelo::devserver::ids
