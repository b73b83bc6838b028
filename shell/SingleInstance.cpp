#include "SingleInstance.h"

#include "ShellLogging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace kelo::shell {

namespace {
constexpr int kTimeoutMs = 2000;
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
// How long a later launch waits for the lock's holder to start listening.
constexpr int kPrimaryStartMs = 10000;
constexpr int kRetryMs = 50;
} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockFileFor(const QString &key)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return QDir(dir).filePath(key + QStringLiteral(".lock"));
}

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
    m_lock = std::make_unique<QLockFile>(lockFileFor(m_key));
    m_lock->setStaleLockTime(0); // stale only when the process that holds it is gone, however old
    const QDeadlineTimer deadline(kPrimaryStartMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            return listen();
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcShellInstance) << "could not take the single-instance lock" << m_lock->fileName() << "error"
                                       << int(m_lock->error());
            m_lock.reset();
            return listen(); // run anyway rather than not at all
        }
        // Another process holds the lock: hand it the arguments once it listens.
        if (forwardTo(arguments)) {
            m_lock.reset();
            return false;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcShellInstance) << "another instance holds the lock but does not answer; exiting";
            m_lock.reset();
            return false;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the name: a socket still there was left by a process that is gone.
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key)) {
        qCWarning(lcShellInstance) << "could not claim the single-instance socket:" << m_server->errorString();
        return true; // run anyway, just without forwarding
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
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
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
