/*
 * Clears one user's traces in three passes: local storage entries matched by belongsTo, then the
 * listed cache folders, then the two keychain session entries. Each removal that fails is logged
 * without its value and skipped, so the later passes still run. belongsTo is a static, pure key
 * test.
 */
#include "core/session/AccountDataPurge.h"

#include "core/LocalStorage.h"
#include "core/StorageKeys.h"
#include "core/session/SessionStorage.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcPurge, "kelo.session.purge")

namespace kelo::session {

namespace {

// Keys that are the prefix followed by the user number.
const char *const kPerUserPrefixes[] = {
    core::CHAT_DRAFTS_STORAGE_PREFIX,
    core::UNSENT_TEXTS_STORAGE_PREFIX,
    core::LAUNCH_RESULT_STORAGE_PREFIX,
    core::AI_CONSENT_STORAGE_PREFIX,
    core::PUSH_BANNER_DISMISSED_STORAGE_PREFIX,
};

} // namespace

AccountDataPurge::AccountDataPurge(Options options)
    : m_options(std::move(options))
{
    // Q_ASSERT checks this only in debug builds.
    Q_ASSERT(m_options.storage && m_options.sessionStorage);
}

bool AccountDataPurge::belongsTo(const QString &key, const QString &userNo)
{
    // An empty number claims no key, so an empty user cannot sweep up other users' entries.
    if (userNo.isEmpty()) {
        return false;
    }
    for (const char *prefix : kPerUserPrefixes) {
        if (key == core::perUserStorageKey(prefix, userNo)) {
            return true;
        }
    }
    // Costume keys carry the user number as one of their suffix's parts.
    if (key.startsWith(QLatin1String(core::COSTUME_EDITOR_INITIAL_STORAGE_PREFIX))
        || key.startsWith(QLatin1String(core::COSTUME_FALLBACK_STORAGE_KEY))) {
        static const QRegularExpression separators(QStringLiteral("[^0-9A-Za-z_-]+"));
        // '_' and '-' stay inside a part. For example, a suffix ":123/front" splits into parts
        // that include "123", so user "123" matches but "12" does not.
        return key.split(separators, Qt::SkipEmptyParts).contains(userNo);
    }
    return false;
}

QCoro::Task<> AccountDataPurge::purge(QString userNo)
{
    for (const QString &key : m_options.storage->keys()) {
        if (belongsTo(key, userNo) && !m_options.storage->remove(key)) {
            qCWarning(lcPurge) << "a stored entry of the signed-out user could not be removed";
        }
    }
    for (const QString &dir : std::as_const(m_options.cacheDirs)) {
        if (!dir.isEmpty() && QDir(dir).exists() && !QDir(dir).removeRecursively()) {
            qCWarning(lcPurge) << "a cache folder could not be removed entirely";
        }
    }
    SessionStorage *secrets = m_options.sessionStorage;
    // Both the current and the legacy key are removed. Each has its own try, so a failure on one
    // does not skip the other, and purge itself never throws from this step.
    for (const char *key : {core::AUTH_SESSION_STORAGE_KEY, core::AUTH_SESSION_LEGACY_STORAGE_KEY}) {
        try {
            co_await secrets->remove(QString::fromLatin1(key));
        } catch (...) {
            qCWarning(lcPurge) << "the stored session could not be removed from the keychain";
        }
    }
}

} // namespace kelo::session
