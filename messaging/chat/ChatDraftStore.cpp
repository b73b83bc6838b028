/*
 * Keeps unsent composer text per conversation in memory and persists it as one compact JSON object
 * under a storage key derived from the signed-in user number. setDraft stores a text and arms a
 * delayed write, while clearDraft, a user switch and the destructor write at once through flush.
 * m_userNo ties the loaded drafts and the storage key to one user, and load reads that user's
 * object back after construction or a switch. Every change bumps the revision and emits both
 * signals through changed.
 */
#include "messaging/chat/ChatDraftStore.h"

#include "core/StorageKeys.h"
#include "shell/QmlSingleton.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kelo::messaging {

ChatDraftStore::ChatDraftStore(core::LocalStorage &storage, SessionSource &session, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_session(session)
    , m_userNo(session.userNo())
    , m_saveTimer(clock.createTimer(false, [this] { flush(); }))
{
    connect(&m_session, &SessionSource::changed, this, &ChatDraftStore::onSessionChanged);
    // m_userNo was taken from the session in the initialiser list, so this reads the drafts of
    // whoever is signed in when the store is built.
    load();
}

ChatDraftStore::~ChatDraftStore()
{
    flush();
}

ChatDraftStore *ChatDraftStore::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<ChatDraftStore>(js);
}

QString ChatDraftStore::getChatDraft(const QString &conversationId) const
{
    return m_drafts.value(conversationId);
}

void ChatDraftStore::setDraft(const QString &conversationId, const QString &text)
{
    if (conversationId.isEmpty()) {
        return;
    }
    if (text.trimmed().isEmpty()) {
        clearDraft(conversationId);
        return;
    }
    const auto it = m_drafts.constFind(conversationId);
    // An identical text neither arms a write nor emits, so a binding that writes back the draft it
    // just read causes no loop.
    if (it != m_drafts.cend() && *it == text) {
        return;
    }
    m_drafts.insert(conversationId, text);
    scheduleSave();
    changed(conversationId);
}

void ChatDraftStore::clearDraft(const QString &conversationId)
{
    if (m_drafts.remove(conversationId) == 0) {
        return;
    }
    // Removal does not go through scheduleSave, so the write is marked as needed here before
    // flushing, which also stops any armed timer.
    m_dirty = true;
    flush(); // a sent text must not come back as a draft after a crash
    changed(conversationId);
}

void ChatDraftStore::reset()
{
    flush();
    // The ids are collected before clearing so each conversation is announced only after its draft
    // is gone; nothing is marked dirty, so the stored copy stays.
    const QStringList ids = m_drafts.keys();
    m_drafts.clear();
    for (const QString &id : ids) {
        changed(id);
    }
}

void ChatDraftStore::flush()
{
    m_saveTimer->stop();
    if (!m_dirty) {
        return;
    }
    // The flag drops even when signed out, so drafts typed while nobody is signed in are never
    // written later under someone's key.
    m_dirty = false;
    if (m_userNo.isEmpty()) {
        return; // signed out: nothing is kept
    }
    const QString key = core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, m_userNo);
    if (m_drafts.isEmpty()) {
        m_storage.remove(key);
        return;
    }
    QJsonObject stored;
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it) {
        stored.insert(it.key(), it.value());
    }
    if (!m_storage.set(key, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)))) {
        // The draft is still in memory; a later change, clearDraft or the destructor tries the
        // write again.
        m_dirty = true; // try again with the next change
    }
}

void ChatDraftStore::onSessionChanged()
{
    if (m_session.userNo() == m_userNo) {
        return;
    }
    // The order matters: flush writes under the old m_userNo, reset empties memory and notifies,
    // and only then does the key move to the new user.
    flush(); // into the previous user's key
    reset();
    m_userNo = m_session.userNo();
    load();
}

void ChatDraftStore::load()
{
    // What is loaded matches storage, so nothing is pending afterwards.
    m_dirty = false;
    if (m_userNo.isEmpty()) {
        return;
    }
    const auto raw = m_storage.get(core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, m_userNo));
    if (!raw) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(raw->toUtf8());
    if (!document.isObject()) {
        return; // unreadable: counts as nothing stored (it is replaced by the next change)
    }
    const QJsonObject stored = document.object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QString text = it.value().toString();
        // Loading keeps the rule setDraft keeps: empty keys, non-string values and whitespace-only
        // texts are skipped.
        if (!it.key().isEmpty() && it.value().isString() && !text.trimmed().isEmpty()) {
            m_drafts.insert(it.key(), text);
            changed(it.key());
        }
    }
}

void ChatDraftStore::scheduleSave()
{
    m_dirty = true;
    m_saveTimer->start(DRAFT_SAVE_DELAY_MS);
}

void ChatDraftStore::changed(const QString &conversationId)
{
    ++m_revision;
    emit draftChanged(conversationId);
    emit draftsChanged();
}

} // namespace kelo::messaging
