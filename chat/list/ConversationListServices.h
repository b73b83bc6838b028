#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kelo::core {
class Analytics;
}
namespace kelo::i18n {
class I18n;
}
namespace kelo::messaging {
class ConversationsStore;
}

namespace kelo::chat {

// The unsent composer texts the list shows as drafts. The application adapts its chat draft store
// to this.
class DraftSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Conversation id to draft text (entries that are blank after trimming are not drafts).
    virtual QHash<QString, QString> byConversation() const = 0;

signals:
    void draftsChanged();
};

// What the Messages tab needs from the rest of the program. The composition root provides one
// instance to QML as the singleton `ConversationListServices` (provideQmlSingleton); tests build
// their own. Each ConversationList screen makes a ConversationListController over it.
class ConversationListServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The chat shown beside the list (its conversation id), or "": that row is marked.
    Q_PROPERTY(QString openChatId READ openChatId NOTIFY openChatIdChanged)

public:
    struct Options {
        messaging::ConversationsStore *conversations = nullptr; // required
        const i18n::I18n *i18n = nullptr; // required
        DraftSource *drafts = nullptr; // none: no drafts shown
        core::Analytics *analytics = nullptr; // none: events are not recorded
        std::function<void(const QString &href)> navigate; // the router's push
        // The open chat's address and the move to another chat (Alt+Up/Down); none: no moving.
        std::function<QString()> openChatHref;
        std::function<void(const QString &href)> switchChat;
        bool debugToolsEnabled = false; // a long press on the title opens "/debug"
    };

    // Every object named in `options` must outlive the services.
    explicit ConversationListServices(Options options, QObject *parent = nullptr);
    static ConversationListServices *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    const Options &options() const { return m_options; }

    QString openChatId() const { return m_openChatId; }
    void setOpenChatId(const QString &conversationId);

signals:
    void openChatIdChanged();

private:
    Options m_options;
    QString m_openChatId;
};

} // namespace kelo::chat
