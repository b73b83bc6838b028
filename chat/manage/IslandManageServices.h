#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kelo::messaging {
class ConversationsStore;
class GroupCountStore;
} // namespace kelo::messaging

namespace kelo::chat {

// What the island settings screens reach beyond themselves (singleton `IslandManageServices`): the
// conversation and group-count stores and the island requests. The composition root provides the
// instance; every request may throw.
class IslandManageServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A component showing an island's received gifts (with a `spaceNo` property); empty: none.
    Q_PROPERTY(QUrl giftsCardUrl READ giftsCardUrl CONSTANT)

public:
    struct Options {
        messaging::ConversationsStore *conversations = nullptr;
        messaging::GroupCountStore *groupCount = nullptr;
        // Renames a group; the name the service kept.
        std::function<QCoro::Task<QString>(QString conversationId, QString name)> renameGroup;
        // Sets the user's nickname on an island (the avatar is left as it is).
        std::function<QCoro::Task<>(QString spaceNo, QString nickname)> updateNickname;
        // The invite code of the waiting island of a group ("" when there is none).
        std::function<QCoro::Task<QString>(QString conversationId)> inviteCode;
        // Creates the user's private chat with the island's agent; its conversation id.
        std::function<QCoro::Task<QString>(QString spaceNo)> createDirectAi;
        std::function<QCoro::Task<>(QString spaceNo)> leave;
        std::function<QCoro::Task<>(QString content, QString category)> feedback;
        // The session's island list.
        std::function<QCoro::Task<>()> refreshSpaces;
        // Shares a waiting island's invite (the message and link with this code).
        std::function<void(const QString &code)> shareInvite;
        QUrl giftsCardUrl;
    };

    // No default: Qt 6.4 builds a default-constructible QML singleton itself and skips create().
    explicit IslandManageServices(QObject *parent);
    IslandManageServices(Options options, QObject *parent = nullptr);
    static IslandManageServices *create(QQmlEngine *qml, QJSEngine *js);

    const Options &options() const { return m_options; }
    QUrl giftsCardUrl() const { return m_options.giftsCardUrl; }
    Q_INVOKABLE void shareInvite(const QString &code) const;

private:
    Options m_options;
};

} // namespace kelo::chat
