#pragma once

#include "core/HttpClient.h"
#include "core/records/AuthRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The service's sign-in, token and account calls.
namespace kelo::session {

class AuthApi {
public:
    // The client must outlive this object and every call in flight.
    explicit AuthApi(core::HttpClient &client);

    // Asks the service to text a one-time code to the number.
    QCoro::Task<> sendOtp(QString phoneNumber, QString areaCode);
    // Spends the code; the answer carries the tokens and the user's islands.
    QCoro::Task<core::AuthLoginResponse> verifyOtp(QString phoneNumber, QString otp, QString areaCode);
    // Spends the refresh token for a new token pair.
    QCoro::Task<core::AuthLoginResponse> refresh(QString refreshToken);
    // The signed-in user's islands (a null answer is an empty list).
    QCoro::Task<QList<core::SpaceCard>> listSpaces();
    // Deletes the signed-in user's account.
    QCoro::Task<> deactivate();

private:
    core::HttpClient &m_client;
};

} // namespace kelo::session
