/*
 * Keeps the signed-in session in memory and mirrors it into the session store. Each call that
 * awaits the network or the store checks afterwards that the controller still exists and, where it
 * matters, that the same user is still signed in. Login answers become sessions only through
 * toAuthSession. Every change to m_session is followed by persist, which keeps writing until the
 * store holds what m_session holds when the last write ends. signOut empties memory before it
 * touches storage, and bootstrap only reads the store, leaving renewal to refreshSession.
 */
#include "core/session/AuthController.h"

#include "core/Errors.h"

#include <QPointer>

namespace kelo::session {

AuthController::AuthController(AuthApi &api, SessionStore &store, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
{
}

QString AuthController::accessToken() const
{
    // Gives an empty text when no session is held, including while a sign-out is still deleting
    // the stored copy, because signOut resets m_session first.
    return m_session ? m_session->accessToken : QString();
}

QCoro::Task<std::optional<AuthSession>> AuthController::bootstrap()
{
    // The QPointer becomes null if the controller is destroyed while the load is suspended, so
    // m_session is never touched on a freed object.
    QPointer<AuthController> self(this);
    std::optional<AuthSession> stored = co_await m_store.load();
    if (!self) {
        co_return std::nullopt;
    }
    // Replaces whatever is in memory with the stored copy, nullopt included.
    m_session = stored;
    co_return stored;
}

QCoro::Task<> AuthController::sendOtp(QString phoneNumber, QString areaCode)
{
    co_await m_api.sendOtp(std::move(phoneNumber), std::move(areaCode));
}

QCoro::Task<AuthSession> AuthController::verifyOtp(QString phoneNumber, QString otp, QString areaCode)
{
    QPointer<AuthController> self(this);
    const core::AuthLoginResponse answer
        = co_await m_api.verifyOtp(std::move(phoneNumber), std::move(otp), std::move(areaCode));
    // Built before the liveness check, so an unusable answer throws whether or not the controller
    // still exists, and nothing is kept.
    AuthSession session = toAuthSession(answer);
    if (!self) {
        co_return session;
    }
    // Set before the save so that a sign-out during the write is seen by persist's loop and wins
    // on disk.
    m_session = session;
    co_await persist(session);
    co_return session;
}

QCoro::Task<> AuthController::persist(AuthSession session)
{
    QPointer<AuthController> self(this);
    // Held as an optional so the loop can also stand for the signed-out state.
    std::optional<AuthSession> written = std::move(session);
    co_await m_store.save(*written);
    // A sign-out, another sign-in or a newer copy happened during the write: store what is current.
    while (self && m_session != written) {
        // Example: a save of A is in flight and a sign-out resets m_session; after the save,
        // nullopt differs from A, so written becomes nullopt, the entry is cleared, and the loop
        // stops once both are nullopt.
        written = m_session;
        if (written) {
            co_await m_store.save(*written);
        } else {
            co_await m_store.clear();
        }
    }
}

QCoro::Task<> AuthController::signOut()
{
    // Reset before the first await, so accessToken() is empty at once.
    m_session.reset();
    co_await m_store.clear();
}

QCoro::Task<std::optional<AuthSession>> AuthController::refreshSession()
{
    const std::optional<AuthSession> current = m_session;
    // With no refresh token or an empty one, no request is made and the session is returned
    // unchanged.
    if (!current || !current->refreshToken || current->refreshToken->isEmpty()) {
        co_return current;
    }
    // Captured so that, after the await, it can be checked whether the same user is still signed
    // in.
    const QString userNo = current->userNo;
    QPointer<AuthController> self(this);

    std::optional<core::AuthLoginResponse> answer;
    bool refused = false;
    try {
        answer = co_await m_api.refresh(*current->refreshToken);
    } catch (const core::ApiResponseError &error) {
        // Only code 400 counts as a refusal; any other API code leaves refused false and the
        // session is kept.
        refused = error.apiCode() == 400;
    } catch (...) {
        // Offline, another code, or an answer that is not a login answer: keep the old token.
    }
    if (!self) {
        co_return std::nullopt;
    }
    if (!answer) {
        // A refusal signs out only the user it was asked for; a session started by another sign-in
        // meanwhile is left alone.
        if (refused && isStillUser(userNo)) {
            co_await signOut();
            co_return std::nullopt;
        }
        co_return m_session;
    }
    if (!isStillUser(userNo)) {
        co_return m_session; // ended or replaced meanwhile: the answer is dropped
    }
    AuthSession renewed;
    try {
        // Throws core::Error when the answer cannot make a session, for example a status other
        // than "LOGIN_COMPLETED"; the current session is then kept.
        renewed = toAuthSession(*answer);
    } catch (const core::Error &) {
        co_return m_session;
    }
    // The current islands are carried over, replacing whatever the refresh answer listed.
    renewed.spaces = m_session->spaces;
    m_session = renewed;
    co_await persist(renewed);
    if (!self) {
        co_return std::nullopt;
    }
    co_return isStillUser(userNo) ? m_session : std::nullopt; // signed out during the save: nothing
}

QCoro::Task<std::optional<AuthSession>> AuthController::refreshSpaces()
{
    if (!m_session) {
        co_return std::nullopt;
    }
    const QString userNo = m_session->userNo;
    QPointer<AuthController> self(this);
    // Request errors are not caught here and reach the caller with the session unchanged.
    QList<core::SpaceCard> spaces = co_await m_api.listSpaces();
    if (!self) {
        co_return std::nullopt;
    }
    if (!isStillUser(userNo)) {
        co_return m_session; // ended or replaced meanwhile: the list is dropped
    }
    // Changed in place, then saved.
    m_session->spaces = std::move(spaces);
    co_await persist(*m_session);
    if (!self) {
        co_return std::nullopt;
    }
    co_return isStillUser(userNo) ? m_session : std::nullopt; // signed out during the save: nothing
}

QCoro::Task<> AuthController::deactivate()
{
    QPointer<AuthController> self(this);
    // If the call throws, signOut is never reached and the session stays.
    co_await m_api.deactivate();
    if (self) {
        co_await signOut();
    }
}

} // namespace kelo::session
