#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace kelo::shell {

// One running program per user. The first process listens on a local socket; a later one hands
// its arguments (for example a kelo:// link) to it and exits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for an application identifier, private to the current user.
    static QString serverNameFor(const QString &identifier);

    // True when this process is the primary instance (and now listens). False when another
    // instance runs: `arguments` were handed to it.
    bool claim(const QStringList &arguments);

    // Stops listening, so that a relaunched program can claim the name.
    void release();

    bool isPrimary() const;

signals:
    // A later launch handed over its arguments.
    void argumentsReceived(const QStringList &arguments);

private:
    bool forwardTo(const QStringList &arguments);
    void acceptConnections();

    QString m_key;
    QLocalServer *m_server = nullptr;
};

} // namespace kelo::shell
