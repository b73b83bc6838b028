/*
 * Interprets card items and reports card analytics for QML. resolveCardItemAction checks an item's
 * action against the known-action schema, turns newPage targets into links through a resolver and
 * accepts showImage only for remote media. CardTracker wraps this for QML, derives each card's
 * instance id, and records a show once per instance id and a press on every call. Without
 * analytics it tracks nothing; without a resolver no newPage resolves.
 */
#include "CardTracker.h"

#include "chat/messages/MessageRules.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/AnalyticsEvent.h"
#include "core/records/CardRecords.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJsonValue>
#include <QQmlEngine>
#include <QVariantMap>

namespace kelo::chat {

namespace {

// What QML hands over: a JS object arrives wrapped as a QJSValue.
QVariant plainCardValue(const QVariant &value)
{
    // Converting the QJSValue to a plain variant lets toMap and QJsonValue::fromVariant read the
    // object's fields.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        return value.value<QJSValue>().toVariant();
    }
    return value;
}

} // namespace

std::optional<ResolvedCardAction> resolveCardItemAction(const QJsonObject &item, const NewPageResolver &resolveNewPage)
{
    const QJsonValue action = item.value(QLatin1String("action"));
    if (!action.isObject()) {
        return std::nullopt;
    }
    std::optional<core::CardKnownAction> known;
    // Any exception thrown by the schema, whatever its type, leaves the item without an action.
    try {
        known = core::cardKnownActionSchema.parse(action);
    } catch (...) {
        return std::nullopt; // not one of the known actions, or without its target
    }
    if (known->type == QLatin1String("newPage")) {
        // A newPage target must map to a link through the resolver; with no resolver, or no link
        // for the target, the item has no action.
        const std::optional<QString> href = resolveNewPage ? resolveNewPage(known->target) : std::nullopt;
        if (!href) {
            return std::nullopt;
        }
        return ResolvedCardAction {known->type, *href, known->payload};
    }
    // A card's picture comes from the network: only http(s) addresses, shown through the image cache.
    if (known->type == QLatin1String("showImage") && !isRemoteMediaUrl(known->target)) {
        return std::nullopt;
    }
    return ResolvedCardAction {known->type, known->target, known->payload};
}

CardTracker::CardTracker(core::Analytics *analytics, NewPageResolver resolveNewPage, QObject *parent)
    : QObject(parent)
    , m_analytics(analytics)
    , m_resolveNewPage(std::move(resolveNewPage))
{
}

CardTracker *CardTracker::create(QQmlEngine *qml, QJSEngine *js)
{
    // The composition root may place a ready instance on the JS engine under the class name; C++
    // ownership stops the QML engine from deleting it.
    auto *provided = qobject_cast<CardTracker *>(js->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    return new CardTracker(nullptr, {}, qml); // events dropped, no card links
}

QString CardTracker::instanceIdFor(const QVariant &card, const QString &messageId)
{
    const QVariant id = plainCardValue(card).toMap().value(QStringLiteral("instanceId"));
    // Only a non-empty string counts; a missing, numeric or empty instanceId falls back to the
    // message id, so {instanceId: 7} on message "m1" gives "m1".
    const QString text = id.typeId() == QMetaType::QString ? id.toString() : QString();
    return text.isEmpty() ? messageId : text;
}

QVariant CardTracker::resolveItemAction(const QVariant &item) const
{
    const std::optional<ResolvedCardAction> action
        = resolveCardItemAction(QJsonValue::fromVariant(plainCardValue(item)).toObject(), m_resolveNewPage);
    if (!action) {
        // QML receives null rather than an undefined value when the item has no usable action.
        return QVariant::fromValue(nullptr);
    }
    return QVariantMap {{QStringLiteral("type"), action->type}, {QStringLiteral("target"), action->target},
        {QStringLiteral("payload"), action->payload.toVariantMap()}};
}

bool CardTracker::noteShown(const QString &instanceId, const QString &conversationId, int entryCount)
{
    // m_shown is never cleared, so each instance id is reported at most once in this tracker's
    // lifetime, and ids are recorded even when analytics is absent; the return value tells the
    // caller whether this was the first showing.
    if (instanceId.isEmpty() || m_shown.contains(instanceId)) {
        return false;
    }
    m_shown.insert(instanceId);
    if (m_analytics != nullptr) {
        m_analytics->safeTrack(QLatin1String(core::AnalyticsEvent::ChatFirstMeetCardShow),
            {{QStringLiteral("card_instance_id"), instanceId}, {QStringLiteral("conversation_id"), conversationId},
                {QStringLiteral("entry_count"), entryCount}});
    }
    return true;
}

void CardTracker::notePress(
    const QString &instanceId, const QString &conversationId, const QString &entryId, const QString &actionType)
{
    if (m_analytics == nullptr) {
        return;
    }
    m_analytics->safeTrack(QLatin1String(core::AnalyticsEvent::ChatFirstMeetCardEntryClick),
        {{QStringLiteral("card_instance_id"), instanceId}, {QStringLiteral("conversation_id"), conversationId},
            {QStringLiteral("entry_id"), entryId}, {QStringLiteral("action_type"), actionType}});
}

} // namespace kelo::chat
