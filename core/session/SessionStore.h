#pragma once

#include "core/session/AuthSession.h"
#include "core/session/SessionStorage.h"

#include <QCoroTask>
#include <optional>

// The session kept between runs, as JSON under the v2 key of a SessionStorage. The v1 key of an
// earlier format is deleted at every load and never read. Nothing here throws.
namespace kelo::session {

class SessionStore {
public:
    // The storage must outlive this object and every call in flight.
    explicit SessionStore(SessionStorage &storage);

    QCoro::Task<> save(AuthSession session);
    // Nothing when no session is stored, or the stored value is unreadable or incomplete (which is
    // left in place until the next save or clear).
    QCoro::Task<std::optional<AuthSession>> load();
    QCoro::Task<> clear();

private:
    SessionStorage &m_storage;
};

} // namespace kelo::session
