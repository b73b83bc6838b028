#pragma once

#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "core/session/SessionStore.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// Owns the signed-in session: builds it from a login answer, keeps it in the session store, renews
// its access token, refreshes its islands and ends it. One instance per run; the HTTP client and the
// realtime client read the token through getSession().
//
// Every await is followed by a check that the session still belongs to the same user, so a sign-out
// or another sign-in that happens while a call is in flight is never overwritten by its late answer.
// The same holds for the stored copy: a save that was in flight when the session ended or changed is
// followed by writing what is current, so the user's last action wins on disk as well.
namespace kelo::session {

class AuthController : public QObject {
    Q_OBJECT

public:
    // The API and the store must outlive this object.
    AuthController(AuthApi &api, SessionStore &store, QObject *parent = nullptr);

    const std::optional<AuthSession> &getSession() const { return m_session; }
    // The current access token, or an empty text when signed out.
    QString accessToken() const;

    // Loads the stored session into memory and returns it.
    QCoro::Task<std::optional<AuthSession>> bootstrap();
    QCoro::Task<> sendOtp(QString phoneNumber, QString areaCode);
    // Builds the session from the answer, keeps it, saves it and returns it. Throws the request's
    // error, or core::Error when the answer cannot make a session (nothing is kept then).
    QCoro::Task<AuthSession> verifyOtp(QString phoneNumber, QString otp, QString areaCode);
    // Forgets the session at once, then deletes the stored one.
    QCoro::Task<> signOut();
    // Renews the access token with the refresh token. A refusal (code 400) signs out and gives
    // nothing; any other failure keeps the current session. Never throws a request failure.
    QCoro::Task<std::optional<AuthSession>> refreshSession();
    // Replaces the session's islands with the service's list and saves. Nothing when signed out.
    // Throws the request's error.
    QCoro::Task<std::optional<AuthSession>> refreshSpaces();
    // Deletes the account, then signs out. When the call fails nothing changes and the error is thrown.
    QCoro::Task<> deactivate();

private:
    // Saves `session`; if the current session is no longer that one when the save is done, stores
    // what is current instead (the session, or nothing after a sign-out).
    QCoro::Task<> persist(AuthSession session);
    bool isStillUser(const QString &userNo) const { return m_session && m_session->userNo == userNo; }

    AuthApi &m_api;
    SessionStore &m_store;
    std::optional<AuthSession> m_session;
};

} // namespace kelo::session
