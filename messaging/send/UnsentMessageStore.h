#pragma once

#include "core/LocalStorage.h"
#include "core/records/MessageRecords.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Texts the user sent that the service has not accepted yet (queued, in flight or failed), kept in
// local storage so that quitting or a crash loses nothing. Each user has their own key; a store
// serves one user (a new user gets a new store), so one user's texts never show for another.
// Every change is written at once.
namespace kelo::messaging {

// One kept text, under the client message id it was first sent with.
struct UnsentText {
    QString clientMessageId;
    QString text;
    std::optional<QString> quotedMessageId;
    std::optional<core::ImQuotedMessage> quotedMessage;
    qint64 createdAt = 0; // ms since the epoch
};

class UnsentMessageStore : public QObject {
    Q_OBJECT

public:
    // The storage must outlive the store. An empty user number keeps nothing.
    UnsentMessageStore(core::LocalStorage &storage, QString userNo, QObject *parent = nullptr);

    const QString &userNo() const { return m_userNo; }

    // The conversation's kept texts, oldest first. Entries that cannot be read are skipped.
    QList<UnsentText> texts(const QString &conversationId) const;
    // Keeps a text (replacing one with the same client message id). False when it could not be
    // written.
    bool add(const QString &conversationId, const UnsentText &text);
    // Forgets the texts with these ids (accepted by the service). False when it could not be written.
    bool remove(const QString &conversationId, const QStringList &clientMessageIds);

    // Whether a sender has the kept text on its way (queued, in flight or waiting behind a send):
    // another chat showing the conversation (one opened again while the closed one's sender still
    // delivers) shows it as sending, not as failed. Held in memory only: after a restart every kept
    // text is failed.
    bool isSending(const QString &clientMessageId) const { return m_sending.contains(clientMessageId); }
    // A sender took these kept texts on their way (true) or they came back failed (false).
    void setSending(const QString &conversationId, const QStringList &clientMessageIds, bool sending);

signals:
    // Texts of the conversation were accepted (by whichever chat sent them) and are forgotten.
    void accepted(const QString &conversationId, const QStringList &clientMessageIds);
    // Kept texts of the conversation went on their way (sending) or failed (not sending).
    void sendingChanged(const QString &conversationId, const QStringList &clientMessageIds, bool sending);

private:
    QString storageKey() const;
    QJsonObject readAll() const;
    bool writeAll(const QJsonObject &all);

    core::LocalStorage &m_storage;
    QString m_userNo;
    QSet<QString> m_sending; // client message ids
};

} // namespace kelo::messaging
