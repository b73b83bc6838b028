#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::core {
class Analytics;
}

namespace kelo::chat {

// A card entry's action as the card can act on it.
struct ResolvedCardAction {
    QString type; // "newPage", "showImage" or "say"
    QString target; // the link, picture address or text
    QJsonObject payload;
};

// The in-app address a "newPage" link opens, or nothing when the link may not open a screen (the
// router's rule for card links).
using NewPageResolver = std::function<std::optional<QString>(const QString &link)>;

// The action of a card entry when it is a known action and, for "newPage", `resolveNewPage` allows
// its link (the target is then the in-app address). Nothing otherwise: the entry is dimmed. Without
// a resolver no "newPage" entry acts.
std::optional<ResolvedCardAction> resolveCardItemAction(const QJsonObject &item, const NewPageResolver &resolveNewPage);

// The first-meet card's analytics and entry rules (singleton `CardTracker`). The set of card
// instances already shown lives as long as this object (the program's run). The composition root
// provides the instance with the program's analytics and the router's card-link rule; without it
// events are dropped and "newPage" entries stay dimmed.
class CardTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    CardTracker(core::Analytics *analytics, NewPageResolver resolveNewPage, QObject *parent = nullptr);
    static CardTracker *create(QQmlEngine *qml, QJSEngine *js);

    // The card's instance id, or the message id when it has none.
    Q_INVOKABLE static QString instanceIdFor(const QVariant &card, const QString &messageId);
    // { type, target, payload } or null.
    Q_INVOKABLE QVariant resolveItemAction(const QVariant &item) const;

    // Records "chat_first_meet_card_show" the first time an instance is shown; true when it did.
    Q_INVOKABLE bool noteShown(const QString &instanceId, const QString &conversationId, int entryCount);
    // Records "chat_first_meet_card_entry_click".
    Q_INVOKABLE void notePress(
        const QString &instanceId, const QString &conversationId, const QString &entryId, const QString &actionType);

private:
    core::Analytics *m_analytics;
    NewPageResolver m_resolveNewPage;
    QSet<QString> m_shown;
};

} // namespace kelo::chat
