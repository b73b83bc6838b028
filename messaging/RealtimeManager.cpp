/*
 * Owns at most one realtime client at a time, created on demand through the factory, and relays
 * its status and outbox events as signals. Each client is tagged with the value of m_clientId at
 * creation, and its callbacks carry that tag. Once close bumps the counter, a released client's
 * late callbacks fail the comparison and are dropped. Reaching the ready status also emits
 * resyncRequested, so subscribers catch up after every (re)connection.
 */
#include "messaging/RealtimeManager.h"

#include "messaging/RealtimeLog.h"

#include <stdexcept>

namespace kelo::messaging {

RealtimeManager::RealtimeManager(RealtimeManagerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Without a factory, connect() could never produce a client, so construction fails instead.
    if (!m_options.createClient) {
        throw std::invalid_argument("RealtimeManager needs a client factory");
    }
}

RealtimeManager::~RealtimeManager()
{
    if (m_client) {
        m_client->close();
    }
}

void RealtimeManager::connect()
{
    if (!m_client) {
        // The counter is bumped before the callbacks capture it, so this client's tag differs from
        // that of any client released earlier.
        const quint64 id = ++m_clientId;
        m_client = m_options.createClient([this, id](const QString &status) { onClientStatus(id, status); },
            [this, id](const core::ImOutboxEvent &event) {
                // Events from a client released by close() are dropped; the m_client check also
                // covers a callback arriving during close.
                if (id == m_clientId && m_client) {
                    emit outboxEvent(event);
                }
            });
    }
    // connect() is also forwarded to an existing client, so calling it twice does not create a
    // second client.
    m_client->connect();
}

void RealtimeManager::close()
{
    // m_client is already empty while the detached client closes, so re-entrant calls from its
    // close callbacks see no current client.
    std::unique_ptr<RealtimeClient> detached = std::move(m_client);
    ++m_clientId; // the detached client's callbacks now reach nobody
    // The status becomes closed and is announced even when there was no client, so listeners
    // always observe the close.
    m_status = QString::fromLatin1(WS_STATUS_CLOSED);
    if (detached) {
        detached->close();
        // Never destroyed inside one of its own callbacks.
        detached.release()->deleteLater();
    }
    emit statusChanged(m_status);
}

void RealtimeManager::setAppState(const QString &state)
{
    if (m_client) {
        m_client->setAppState(state);
    }
}

void RealtimeManager::requestResync()
{
    emit resyncRequested();
}

void RealtimeManager::onClientStatus(quint64 clientId, const QString &status)
{
    // A status from a client released by close() must not overwrite the "closed" status set there.
    if (clientId != m_clientId) {
        return;
    }
    const QString previous = m_status;
    m_status = status;
    qCDebug(lcRealtime).noquote() << "status" << previous << "->" << status;
    if (m_options.track) {
        // A throwing tracker is swallowed, so analytics can never stop the status from being
        // stored and announced.
        try {
            m_options.track(QStringLiteral("chat_ws_status_change"),
                QJsonObject {{QStringLiteral("ws_status"), status}, {QStringLiteral("prev_status"), previous}});
        } catch (...) {
        }
    }
    emit statusChanged(status);
    // Resync follows the status signal, so subscribers already see "ready" when they are asked to
    // catch up.
    if (status == QLatin1String(WS_STATUS_READY)) {
        requestResync();
    }
}

} // namespace kelo::messaging
