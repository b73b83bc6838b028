/*
 * Keeps the AI consent answer in local storage under a per-user key and decides when the dialog
 * shows. setUserNo reads the stored answer, setEnabled switches the gate, askIfNeeded raises the
 * dialog, and accept writes the answer.
 */
#include "AiConsentProvider.h"

#include "core/StorageKeys.h"
#include "shell/QmlSingleton.h"

namespace kelo::frame {

namespace {
const QString kAiConsentGranted = QStringLiteral("granted");
}

QString aiConsentStorageKey(const std::optional<QString> &userNo)
{
    // Nobody signed in maps to the key built from an empty user number.
    return core::perUserStorageKey(core::AI_CONSENT_STORAGE_PREFIX, userNo.value_or(QString()));
}

bool hasGrantedAiConsent(const core::LocalStorage &storage, const std::optional<QString> &userNo)
{
    return storage.get(aiConsentStorageKey(userNo)) == kAiConsentGranted;
}

bool persistGrantedAiConsent(core::LocalStorage &storage, const std::optional<QString> &userNo)
{
    return storage.set(aiConsentStorageKey(userNo), kAiConsentGranted);
}

AiConsentProvider::AiConsentProvider(core::LocalStorage &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
}

AiConsentProvider *AiConsentProvider::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<AiConsentProvider>(js);
}

bool AiConsentProvider::dialogShown() const
{
    return m_enabled && m_state != kAiConsentGranted && m_visible;
}

void AiConsentProvider::setState(const QString &state)
{
    m_state = state;
    emit changed();
}

void AiConsentProvider::setUserNo(const QString &userNo)
{
    const std::optional<QString> user = userNo.isEmpty() ? std::nullopt : std::optional<QString>(userNo);
    // m_user stays unset until the first call, so even a first empty user goes through. After
    // that, the same user again changes nothing.
    if (m_user && *m_user == user) {
        return;
    }
    m_user = user;
    // A new user hides any open dialog before that user's own stored answer decides whether it
    // comes back.
    m_visible = false;
    setState(QStringLiteral("checking"));
    // The storage answers at once; a failed read counts as not granted.
    setState(hasGrantedAiConsent(m_storage, user) ? kAiConsentGranted : QStringLiteral("required"));
    askIfNeeded();
}

void AiConsentProvider::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    askIfNeeded();
    emit changed();
}

void AiConsentProvider::askIfNeeded()
{
    // m_visible is not cleared when the gate is switched off. Switching the gate back on therefore
    // shows the dialog again through dialogShown rather than through here.
    if (m_enabled && m_state == QLatin1String("required") && !m_visible) {
        m_visible = true;
        emit changed();
    }
}

void AiConsentProvider::accept()
{
    m_visible = false;
    // With no user ever set, the answer is written under the key for nobody.
    const bool written = persistGrantedAiConsent(m_storage, m_user.value_or(std::nullopt));
    // After a failed write the state stays "required" without asking again now: the dialog comes
    // back at the next change of user or setting, or the next start.
    m_state = written ? kAiConsentGranted : QStringLiteral("required");
    emit changed();
}

} // namespace kelo::frame
