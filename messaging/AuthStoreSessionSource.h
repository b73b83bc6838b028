/*
 * Adapts the application's AuthStore to the SessionSource interface. Status, user number and
 * access token are read from the store on each call, and either store signal re-emits changed.
 */
#pragma once

#include "core/session/AuthStore.h"
#include "messaging/SessionSource.h"

// The messaging engine's view of the application's AuthStore.
namespace kelo::messaging {

class AuthStoreSessionSource final : public SessionSource {
    Q_OBJECT

public:
    // The store must outlive this object.
    explicit AuthStoreSessionSource(session::AuthStore &store, QObject *parent = nullptr)
        : SessionSource(parent)
        , m_store(store)
    {
        QObject::connect(&m_store, &session::AuthStore::statusChanged, this, &SessionSource::changed);
        QObject::connect(&m_store, &session::AuthStore::sessionChanged, this, &SessionSource::changed);
    }

    QString status() const override { return m_store.status(); }
    // With no session, the user number and the token are empty strings rather than an error.
    QString userNo() const override { return m_store.session() ? m_store.session()->userNo : QString(); }
    QString accessToken() const override { return m_store.session() ? m_store.session()->accessToken : QString(); }

private:
    session::AuthStore &m_store;
};

} // namespace kelo::messaging
