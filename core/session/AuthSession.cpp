/*
 * Converts sessions between login answers, stored JSON text and memory. Island lists always pass
 * through one schema, built once by spacesSchema, both when written and when compared, so two
 * sessions are equal exactly when user, tokens and the JSON form of their islands match. Reading
 * stored text checks each field and gives nothing instead of throwing, while building from a login
 * answer throws core::Error. The user number is never taken from the answer itself but read from
 * the access token's middle part by decodeUserNo.
 */
#include "core/session/AuthSession.h"

#include "core/Errors.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace kelo::session {

namespace {

const schema::Schema<QList<core::SpaceCard>> &spacesSchema()
{
    // A function-local static: built on first use and shared by every later call.
    static const schema::Schema<QList<core::SpaceCard>> spaces = schema::listOf(schema::ref(core::spaceCardSchema));
    return spaces;
}

} // namespace

bool operator==(const AuthSession &a, const AuthSession &b)
{
    // Islands are compared through their JSON form, so the comparison does not rely on an equality
    // operator for SpaceCard.
    return a.userNo == b.userNo && a.accessToken == b.accessToken && a.refreshToken == b.refreshToken
        && spacesSchema().toJson(a.spaces) == spacesSchema().toJson(b.spaces);
}

QString sessionToJsonText(const AuthSession &session)
{
    QJsonObject object;
    object.insert(QLatin1String("userNo"), session.userNo);
    object.insert(QLatin1String("accessToken"), session.accessToken);
    // An absent refresh token is written as JSON null; reading turns null, a missing field or an
    // empty text back into nullopt.
    object.insert(QLatin1String("refreshToken"),
        session.refreshToken ? QJsonValue(*session.refreshToken) : QJsonValue(QJsonValue::Null));
    object.insert(QLatin1String("spaces"), spacesSchema().toJson(session.spaces));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<AuthSession> sessionFromJsonText(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue userNo = object.value(QLatin1String("userNo"));
    const QJsonValue accessToken = object.value(QLatin1String("accessToken"));
    const QJsonValue refreshToken = object.value(QLatin1String("refreshToken"));
    const QJsonValue spaces = object.value(QLatin1String("spaces"));
    // Any missing, non-text or empty user number or access token, or a `spaces` value that is not
    // an array, refuses the whole text.
    if (!userNo.isString() || userNo.toString().isEmpty() || !accessToken.isString() || accessToken.toString().isEmpty()
        || !spaces.isArray()) {
        return std::nullopt;
    }
    AuthSession session;
    session.userNo = userNo.toString();
    session.accessToken = accessToken.toString();
    if (refreshToken.isString() && !refreshToken.toString().isEmpty()) {
        session.refreshToken = refreshToken.toString();
    }
    // A single card that fails the schema refuses the whole session, not just that card.
    try {
        session.spaces = spacesSchema().parse(spaces);
    } catch (const core::ValidationError &) {
        return std::nullopt;
    }
    return session;
}

std::optional<QString> decodeUserNo(const QString &token)
{
    // Example: a token of the form "x.y.z" gives three parts; "x.y" gives two and is refused.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    // URL-safe alphabet, padded to a multiple of 4; anything outside the alphabet is refused.
    QByteArray middle = parts.at(1).toLatin1();
    // Example: a middle part of 10 characters has 10 % 4 = 2, so two '=' are appended to reach 12.
    while (middle.size() % 4 != 0) {
        middle.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // The decode result is empty when a character lies outside the URL-safe alphabet, because of
    // the abort flag.
    if (!decoded) {
        return std::nullopt;
    }
    QJsonParseError error {};
    const QJsonDocument claims = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !claims.isObject()) {
        return std::nullopt;
    }
    const QJsonValue sub = claims.object().value(QLatin1String("sub"));
    if (!sub.isString() || sub.toString().isEmpty()) {
        return std::nullopt;
    }
    return sub.toString();
}

AuthSession toAuthSession(const core::AuthLoginResponse &answer)
{
    // The status is checked first, so an answer that is not completed never reaches the token
    // checks.
    if (answer.status != QLatin1String("LOGIN_COMPLETED")) {
        throw core::Error(QStringLiteral("Cannot build session from status ") + answer.status);
    }
    if (!answer.accessToken || answer.accessToken->isEmpty()) {
        throw core::Error(QStringLiteral("Login response missing access token"));
    }
    const std::optional<QString> userNo = decodeUserNo(*answer.accessToken);
    if (!userNo) {
        throw core::Error(QStringLiteral("Login response token has no userNo subject"));
    }
    AuthSession session;
    session.userNo = *userNo;
    session.accessToken = *answer.accessToken;
    // Copied as given, absent or not.
    session.refreshToken = answer.refreshToken;
    // Missing islands become an empty list rather than nothing.
    session.spaces = answer.spaces.value_or(QList<core::SpaceCard> {});
    return session;
}

} // namespace kelo::session
