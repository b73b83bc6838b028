#pragma once

#include "chat/screen/ChatRowsModel.h"
#include "messaging/chat/ChatController.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kelo::messaging {
class ChatSender;
class PendingRowsModel;
} // namespace kelo::messaging

namespace kelo::chat {

class ComposerImages;

// What the chat screen needs beyond its controller: the rows it draws, the message whose menu is
// open (the action target) and the quote the next send carries. It watches the controller's
// messages: the menu closes when the list changes under it, and a selected quote whose message is
// recalled turns into a recalled quote.
class ChatScreenSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("chat/screen/ComposerImages.h")
    Q_PROPERTY(kelo::messaging::ChatController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QObject *i18n READ i18n WRITE setI18n NOTIFY i18nChanged)
    Q_PROPERTY(bool privateChat READ privateChat WRITE setPrivateChat NOTIFY privateChatChanged)
    Q_PROPERTY(kelo::chat::ChatRowsModel *rows READ rows NOTIFY i18nChanged)
    // {messageId, senderDisplayName, messageType, quoteState, contentPreview} or null.
    Q_PROPERTY(QVariant selectedQuote READ selectedQuote WRITE setSelectedQuote NOTIFY selectedQuoteChanged)
    // {messageId, text, quote, canQuote, canRecall, anchor} or null.
    Q_PROPERTY(QVariant actionTarget READ actionTarget NOTIFY actionTargetChanged)
    // The names mentions are highlighted by (the chat's people and agent).
    Q_PROPERTY(QStringList mentionLabels READ mentionLabels NOTIFY mentionLabelsChanged)
    // Who the composer can mention: [{participantId, label, avatar, isAi}], everyone but me.
    Q_PROPERTY(QVariantList mentionables READ mentionables NOTIFY mentionLabelsChanged)
    // A send with images is waiting for their uploads.
    Q_PROPERTY(bool composedSendRunning READ composedSendRunning NOTIFY composedSendRunningChanged)

public:
    explicit ChatScreenSession(QObject *parent = nullptr);
    ~ChatScreenSession() override;

    messaging::ChatController *controller() const { return m_controller; }
    void setController(messaging::ChatController *controller);
    QObject *i18n() const { return m_i18nObject; }
    void setI18n(QObject *i18n);
    bool privateChat() const { return m_private; }
    void setPrivateChat(bool privateChat);
    ChatRowsModel *rows() const { return m_rows.get(); }
    QVariant selectedQuote() const { return m_selectedQuote; }
    void setSelectedQuote(const QVariant &quote);
    QVariant actionTarget() const { return m_actionTarget; }
    QStringList mentionLabels() const { return m_mentionLabels; }
    QVariantList mentionables() const { return m_mentionables; }
    bool composedSendRunning() const { return m_composedSendRunning; }

    // Opens the menu of a server message (pending rows have none): false when there is no such
    // message. `anchor` is the bubble's rectangle in window coordinates.
    Q_INVOKABLE bool openActionTarget(const QString &messageId, const QVariant &anchor);
    Q_INVOKABLE void closeActionTarget();
    // Puts `text` on the system clipboard.
    Q_INVOKABLE void copyText(const QString &text) const;
    // Rebuilds the rows now (the divider labels follow the clock).
    Q_INVOKABLE void refreshRows();

    // Sends the trimmed text with the selected quote (an empty text does nothing), then clears the
    // selected quote.
    Q_INVOKABLE void send(const QString &text);
    // Sends the composer's images with the trimmed text and the selected quote once every image has
    // uploaded (failed ones are uploaded again). composedSendFinished(true) when sent (the images and
    // the quote are cleared), (false) when an image failed again or the chat moved on meanwhile
    // (everything is kept). Ignored while one is running.
    Q_INVOKABLE void sendComposed(const QString &text, kelo::chat::ComposerImages *images);
    // Sends a recorded voice message (a local file address) with the selected quote, then clears it.
    Q_INVOKABLE void sendVoice(const QString &fileUri, qint64 durationMs);
    // Reports the end of a recording ("send", "cancel", "too_short", "permission_denied", "error").
    Q_INVOKABLE void reportVoiceRecord(const QString &outcome, qint64 durationMs, const QString &error);
    // Sends a text without any quote (a card's "say" action).
    Q_INVOKABLE void say(const QString &text);
    Q_INVOKABLE void retry(const QString &clientMessageId);
    // Recalls a message; recallFinished tells the outcome ("ok", "expired", "rejected", "network").
    Q_INVOKABLE void recall(const QString &messageId);
    // The composer text changed.
    Q_INVOKABLE void notifyTyping();

signals:
    void controllerChanged();
    void i18nChanged();
    void privateChatChanged();
    void selectedQuoteChanged();
    void actionTargetChanged();
    void mentionLabelsChanged();
    void recallFinished(const QString &result);
    void composedSendRunningChanged();
    void composedSendFinished(bool sent);

private:
    void scheduleSync();
    void sync();
    void watchPending(messaging::PendingRowsModel *pending);
    void setComposedSendRunning(bool running);
    static QCoro::Task<> runComposedSend(
        QPointer<ChatScreenSession> self, QString text, QPointer<ComposerImages> images);

    QPointer<messaging::ChatController> m_controller;
    QPointer<QObject> m_i18nObject;
    std::unique_ptr<ChatRowsModel> m_rows;
    QPointer<messaging::PendingRowsModel> m_pending;
    bool m_private = false;
    bool m_syncQueued = false;
    QVariant m_selectedQuote;
    QVariant m_actionTarget;
    QStringList m_mentionLabels;
    QVariantList m_mentionables;
    bool m_composedSendRunning = false;
    qsizetype m_menuMessageCount = 0;
};

} // namespace kelo::chat
