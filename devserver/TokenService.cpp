/*
 * Issues and checks the two kinds of login token. Access tokens are HS256 JWTs signed with m_key
 * that carry the user number and the issue and expiry times; verifyClaims checks the signature
 * before reading any claim. Refresh tokens are random strings. Only their SHA-256 hash and an
 * expiry are stored in refresh_tokens. consumeRefreshToken deletes the row when a token is used,
 * so each token works once, and revokeAllFor deletes all of a user's rows.
 */
#include "devserver/TokenService.h"

#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/Ids.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace kelo::devserver {

namespace {
// JWT segments are URL-safe base64 without padding.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString hashToken(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

TokenService::TokenService(
    Database &db, const Clock &clock, QByteArray signingKey, qint64 accessTtlMs, qint64 refreshTtlMs)
    : m_db(db)
    , m_clock(clock)
    , m_key(std::move(signingKey))
    , m_accessTtlMs(accessTtlMs)
    , m_refreshTtlMs(refreshTtlMs)
{
}

QByteArray TokenService::sign(const QByteArray &data) const
{
    return QMessageAuthenticationCode::hash(data, m_key, QCryptographicHash::Sha256);
}

QString TokenService::issueAccessToken(const QString &userNo) const
{
    const qint64 now = m_clock.nowMs();
    const QByteArray header = QJsonDocument(
        QJsonObject {{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}})
                                  .toJson(QJsonDocument::Compact);
    // iat and exp are in whole seconds. For example, now = 10,500 ms with a 900,000 ms TTL gives
    // iat 10 and exp 910. The random jti makes two tokens issued in the same second differ.
    const QByteArray claims = QJsonDocument(
        QJsonObject {{QStringLiteral("sub"), userNo}, {QStringLiteral("iat"), now / 1000},
            {QStringLiteral("exp"), (now + m_accessTtlMs) / 1000}, {QStringLiteral("jti"), ids::randomHex(8)}})
                                  .toJson(QJsonDocument::Compact);
    const QByteArray signingInput = header.toBase64(kB64) + '.' + claims.toBase64(kB64);
    return QString::fromLatin1(signingInput + '.' + sign(signingInput).toBase64(kB64));
}

std::optional<QString> TokenService::verifyAccessToken(const QString &token) const
{
    const auto claims = verifyClaims(token);
    return claims ? std::optional<QString>(claims->userNo) : std::nullopt;
}

std::optional<TokenClaims> TokenService::verifyClaims(const QString &token) const
{
    // Tokens longer than 4096 characters are rejected before any splitting or decoding.
    if (token.size() > 4096)
        return std::nullopt;
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    const auto decodedSig = QByteArray::fromBase64Encoding(parts[2], kB64 | QByteArray::AbortOnBase64DecodingErrors);
    // The signature is checked over the raw first two segments before either one is decoded.
    if (!decodedSig || !ids::secretsEqual(*decodedSig, sign(signingInput)))
        return std::nullopt;
    const auto header = QByteArray::fromBase64Encoding(parts[0], kB64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto claims = QByteArray::fromBase64Encoding(parts[1], kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!header || !claims)
        return std::nullopt;
    // Only a header whose alg is HS256 is accepted.
    if (QJsonDocument::fromJson(*header).object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(*claims).object();
    const QString sub = object.value(QStringLiteral("sub")).toString();
    const double exp = object.value(QStringLiteral("exp")).toDouble(-1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    // sub must be 1 to 20 digits. A missing exp reads as -1 and counts as expired. exp is compared
    // in milliseconds: exp 910 at now = 910,000 ms is already expired.
    if (!digits.match(sub).hasMatch() || exp * 1000.0 <= static_cast<double>(m_clock.nowMs()))
        return std::nullopt;
    return TokenClaims {sub, static_cast<qint64>(exp * 1000.0)};
}

QString TokenService::issueRefreshToken(const QString &userNo)
{
    // Only the hash goes to the database; the plain token is handed back to the caller here.
    const QString token = ids::urlToken(32);
    m_db.run(QStringLiteral("INSERT INTO refresh_tokens (token_hash, user_no, expires_at) VALUES (?, ?, ?)"),
        {hashToken(token), userNo, m_clock.nowMs() + m_refreshTtlMs});
    return token;
}

std::optional<QString> TokenService::consumeRefreshToken(const QString &token)
{
    const QString hash = hashToken(token);
    QSqlQuery query
        = m_db.run(QStringLiteral("SELECT user_no, expires_at FROM refresh_tokens WHERE token_hash = ?"), {hash});
    if (!query.next())
        return std::nullopt;
    const QString userNo = query.value(0).toString();
    const qint64 expiresAt = query.value(1).toLongLong();
    // The row is deleted before the expiry check, so an expired token is also removed the first
    // time it is presented.
    m_db.run(QStringLiteral("DELETE FROM refresh_tokens WHERE token_hash = ?"), {hash});
    if (expiresAt <= m_clock.nowMs())
        return std::nullopt;
    return userNo;
}

void TokenService::revokeAllFor(const QString &userNo)
{
    m_db.run(QStringLiteral("DELETE FROM refresh_tokens WHERE user_no = ?"), {userNo});
}

} // namespace kelo::devserver
