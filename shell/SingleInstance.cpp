#include "SingleInstance.h"

#include "ShellLogging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kelo::shell {

namespace {
constexpr int kTimeoutMs = 2000;
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString &identifier)
{
    const QByteArray seed = identifier.toUtf8() + '-' + QByteArray::number(uint(::getuid()));
    return QStringLiteral("kelo-")
        + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::isPrimary() const
{
    return m_server != nullptr && m_server->isListening();
}

bool SingleInstance::claim(const QStringList &arguments)
{
    if (forwardTo(arguments)) {
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        // A stale socket left by a crashed instance: nobody answered above, so take it over.
        QLocalServer::removeServer(m_key);
        if (!m_server->listen(m_key)) {
            qCWarning(lcShellInstance) << "could not claim the single-instance socket:" << m_server->errorString();
            return true; // run anyway, just without forwarding
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::release()
{
    if (m_server != nullptr) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

bool SingleInstance::forwardTo(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return false;
    }
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << arguments;
    QByteArray frame;
    QDataStream frameStream(&frame, QIODevice::WriteOnly);
    frameStream << payload;
    socket.write(frame);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return false;
    }
    // Wait for the primary to close, so it has read everything before we exit.
    socket.waitForDisconnected(kTimeoutMs);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessageBytes + 4) {
                socket->abort();
                return;
            }
            QDataStream in(socket);
            in.startTransaction();
            QByteArray payload;
            in >> payload;
            if (!in.commitTransaction()) {
                return; // wait for the rest
            }
            QStringList arguments;
            QDataStream argumentStream(payload);
            argumentStream >> arguments;
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
    }
}

} // namespace kelo::shell
