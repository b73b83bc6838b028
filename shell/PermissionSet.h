#pragma once

#include <QSet>
#include <QString>

namespace kelo::shell {

// The shell commands the interface may call. Everything else is refused by the bridge before any
// service runs.
class PermissionSet {
public:
    // The grant list the program ships with.
    static PermissionSet standard();

    explicit PermissionSet(QSet<QString> granted = {});

    bool isGranted(const QString &command) const { return m_granted.contains(command); }
    void revoke(const QString &command) { m_granted.remove(command); }
    qsizetype size() const { return m_granted.size(); }

private:
    QSet<QString> m_granted;
};

} // namespace kelo::shell
