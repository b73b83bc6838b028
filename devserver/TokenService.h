#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelo::devserver {

class Clock;
class Database;

struct TokenClaims {
    QString userNo;
    qint64 expiresAtMs = 0;
};

// Access tokens are compact JWTs signed with HMAC-SHA256 whose `sub` is the user number; refresh tokens
// are random and kept only as SHA-256 hashes, used once and replaced.
class TokenService {
public:
    TokenService(Database &db, const Clock &clock, QByteArray signingKey, qint64 accessTtlMs, qint64 refreshTtlMs);

    QString issueAccessToken(const QString &userNo) const;
    // The user number of a well-formed, correctly signed, unexpired token; nothing otherwise.
    std::optional<QString> verifyAccessToken(const QString &token) const;
    std::optional<TokenClaims> verifyClaims(const QString &token) const;

    QString issueRefreshToken(const QString &userNo);
    // Spends a refresh token: gives its user when it is known and unexpired, and forgets it either way.
    std::optional<QString> consumeRefreshToken(const QString &token);
    void revokeAllFor(const QString &userNo);

    // HMAC-SHA256 with the service key, for other signed things (upload policies).
    QByteArray sign(const QByteArray &data) const;

private:
    Database &m_db;
    const Clock &m_clock;
    QByteArray m_key;
    qint64 m_accessTtlMs;
    qint64 m_refreshTtlMs;
};

} // namespace kelo::devserver
