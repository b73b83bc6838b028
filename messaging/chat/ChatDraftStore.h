#pragma once

#include "core/LocalStorage.h"
#include "messaging/Clock.h"
#include "messaging/SessionSource.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>

// Unsent composer text per conversation. The chat screen restores its composer from here and saves
// into it as the user types; the conversation list shows it with a draft prefix.
//
// Drafts are kept per user in local storage, so they survive a restart. The store follows the
// signed-in user number: it shows only that user's drafts and loads them again after a switch.
// Other users' stored drafts are never touched, so signing out of another account loses nothing.
// While nobody is signed in, drafts live in memory only and are dropped at the next sign-in.
//
// Writes are gathered for a short moment while the user types; a pending write is made at once when
// the user changes, a draft is cleared, or the store is destroyed.
namespace kelo::messaging {

inline constexpr qint64 DRAFT_SAVE_DELAY_MS = 300;

class ChatDraftStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Changes with every draft: bind to it to re-read getChatDraft.
    Q_PROPERTY(int revision READ revision NOTIFY draftsChanged)

public:
    // The storage, the session and the clock must outlive the store. The storage must be the one
    // LocalStorage object of the application (two objects over one file overwrite each other).
    ChatDraftStore(core::LocalStorage &storage, SessionSource &session, Clock &clock, QObject *parent = nullptr);
    ~ChatDraftStore() override;
    static ChatDraftStore *create(QQmlEngine *qml, QJSEngine *js);

    // The draft, or "" when there is none.
    Q_INVOKABLE QString getChatDraft(const QString &conversationId) const;
    // A text that is empty after trimming removes the draft; any other is kept as typed.
    Q_INVOKABLE void setDraft(const QString &conversationId, const QString &text);
    Q_INVOKABLE void clearDraft(const QString &conversationId);
    // Empties the drafts in memory (stored drafts stay for their user).
    Q_INVOKABLE void reset();

    int revision() const { return m_revision; }
    // Every draft of the signed-in user by conversation id.
    const QHash<QString, QString> &allDrafts() const { return m_drafts; }
    // Writes a pending change now.
    void flush();

signals:
    void draftChanged(const QString &conversationId);
    void draftsChanged();

private:
    void onSessionChanged();
    void load();
    void scheduleSave();
    void changed(const QString &conversationId);

    core::LocalStorage &m_storage;
    SessionSource &m_session;
    QString m_userNo;
    QHash<QString, QString> m_drafts;
    std::unique_ptr<Timer> m_saveTimer;
    bool m_dirty = false;
    int m_revision = 0;
};

} // namespace kelo::messaging
