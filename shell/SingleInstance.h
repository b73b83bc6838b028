#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kelo::shell {

// One running program per user. The process that holds the user's lock file is the primary and
// listens on a local socket; a later one hands its arguments (for example a kelo:// link) to it and
// exits. The lock decides, so two launches a moment apart cannot both become primary; a lock left by
// a process that is gone is taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for an application identifier, private to the current user.
    static QString serverNameFor(const QString &identifier);

    // True when this process is the primary instance (and now listens). False when another
    // instance runs: `arguments` were handed to it (or it held the lock but never answered).
    bool claim(const QStringList &arguments);

    // Stops listening and lets the lock go, so that a relaunched program can claim the name.
    void release();

    // The lock file of a socket name, in the user's runtime folder.
    static QString lockFileFor(const QString &key);

    bool isPrimary() const;

signals:
    // A later launch handed over its arguments.
    void argumentsReceived(const QStringList &arguments);

private:
    bool forwardTo(const QStringList &arguments);
    bool listen();
    void acceptConnections();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace kelo::shell
