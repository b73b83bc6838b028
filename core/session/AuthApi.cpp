/*
 * Thin wrappers over the shared HttpClient. Each call builds RequestOptions, sends a request to
 * one fixed path, and parses the answer with a record schema when there is one. The code-sending
 * and verifying calls pass the phone details as query parameters, while refresh puts its token in
 * a JSON body.
 */
#include "core/session/AuthApi.h"

#include <QJsonObject>

namespace kelo::session {

using core::RequestOptions;

AuthApi::AuthApi(core::HttpClient &client)
    : m_client(client)
{
}

QCoro::Task<> AuthApi::sendOtp(QString phoneNumber, QString areaCode)
{
    RequestOptions options;
    // The number and area code travel in the query string, not the body.
    options.query = QJsonObject {{QStringLiteral("phoneNumber"), phoneNumber}, {QStringLiteral("areaCode"), areaCode}};
    const QString path = QStringLiteral("/api/auth/send-otp");
    co_await m_client.post(path, std::move(options));
}

QCoro::Task<core::AuthLoginResponse> AuthApi::verifyOtp(QString phoneNumber, QString otp, QString areaCode)
{
    RequestOptions options;
    options.query = QJsonObject {{QStringLiteral("phoneNumber"), phoneNumber}, {QStringLiteral("otp"), otp},
        {QStringLiteral("areaCode"), areaCode}};
    const QString path = QStringLiteral("/api/auth/verify-otp");
    // A malformed answer throws from authLoginResponseSchema, and that error passes out of the
    // task.
    co_return co_await m_client.post(path, core::authLoginResponseSchema, std::move(options));
}

QCoro::Task<core::AuthLoginResponse> AuthApi::refresh(QString refreshToken)
{
    RequestOptions options;
    options.body = QJsonObject {{QStringLiteral("refreshToken"), refreshToken}};
    const QString path = QStringLiteral("/api/auth/refresh-access-token");
    co_return co_await m_client.post(path, core::authLoginResponseSchema, std::move(options));
}

QCoro::Task<QList<core::SpaceCard>> AuthApi::listSpaces()
{
    const QString path = QStringLiteral("/api/spaces");
    const QJsonValue data = co_await m_client.get(path);
    // A null or absent answer means no islands; any other value that is not a list throws
    // ValidationError.
    if (data.isNull() || data.isUndefined()) {
        co_return QList<core::SpaceCard> {};
    }
    // An item error carries its index in its path, for example "[2].name".
    co_return schema::listOf(schema::ref(core::spaceCardSchema)).parse(data);
}

QCoro::Task<> AuthApi::deactivate()
{
    const QString path = QStringLiteral("/api/me/deactivate");
    // Whatever the service answers is ignored.
    co_await m_client.post(path);
}

} // namespace kelo::session
