#pragma once

#include "core/records/AuthRecords.h"
#include "core/schema/Schema.h"

#include <QList>
#include <QString>
#include <optional>

// The signed-in session: who the user is, the tokens for the API, and the user's islands.
namespace kelo::session {

struct AuthSession {
    QString userNo; // the `sub` claim of the access token
    QString accessToken;
    std::optional<QString> refreshToken; // null when the service gave none
    QList<core::SpaceCard> spaces; // possibly empty

    // Same user, same tokens, same islands.
    friend bool operator==(const AuthSession &a, const AuthSession &b);
};

// The stored form: { userNo, accessToken, refreshToken (or null), spaces }.
QString sessionToJsonText(const AuthSession &session);
// Reads the stored form. Nothing when the text is not JSON, or lacks a non-empty `userNo`, a non-empty
// `accessToken` or a `spaces` list of island cards.
std::optional<AuthSession> sessionFromJsonText(const QString &text);

// The user number carried by an access token: the non-empty text `sub` of the token's middle part
// (URL-safe Base64 JSON). Nothing when the token is not three dot-separated parts or the claim is
// unreadable. The signature is not checked here; the service checks it on every request.
std::optional<QString> decodeUserNo(const QString &token);

// The session a login answer describes. Throws core::Error with
//   "Cannot build session from status <status>"       the status is not "LOGIN_COMPLETED"
//   "Login response missing access token"              no access token
//   "Login response token has no userNo subject"       no user number in the token
AuthSession toAuthSession(const core::AuthLoginResponse &answer);

} // namespace kelo::session
