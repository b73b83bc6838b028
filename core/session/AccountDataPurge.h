#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace kelo::core {
class LocalStorage;
}

namespace kelo::session {

class SessionStorage;

// Removes what one person left on this machine once they sign out or delete their account: their
// per-user entries in local storage (unsent drafts and texts, the cached launch configuration, their
// consent and banner answers, costume entries), the stored session in the keychain, and the caches of
// pictures and voice messages from their conversations. The next person to sign in on the machine
// finds none of it.
class AccountDataPurge {
public:
    struct Options {
        core::LocalStorage *storage = nullptr; // required
        SessionStorage *sessionStorage = nullptr; // required
        QStringList cacheDirs; // removed whole
    };

    // The objects named in `options` must outlive the purge.
    explicit AccountDataPurge(Options options);

    // Removes `userNo`'s data (nothing per user when it is empty; the session and caches still go).
    // Never throws: what cannot be removed is left and logged without values.
    QCoro::Task<> purge(QString userNo);

    // Whether a local storage key belongs to `userNo` (a per-user key, or a costume key naming them).
    static bool belongsTo(const QString &key, const QString &userNo);

private:
    Options m_options;
};

} // namespace kelo::session
