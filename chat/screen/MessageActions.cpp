/*
 * Decisions for a message's action menu, each a pure function of values the caller passes in,
 * including the current time for recall. Types and statuses are compared case-sensitively against
 * exact literals.
 */
#include "chat/screen/MessageActions.h"

#include <QDateTime>

namespace kelo::chat {

std::optional<QString> resolveMessageCopyText(const QString &messageType, const std::optional<QString> &fallbackText,
    const std::optional<QString> &displayTextPreview)
{
    if (messageType != QLatin1String("TEXT")) {
        return std::nullopt;
    }
    // An empty shown text falls through to the preview, the same as a missing one.
    const QString text
        = fallbackText && !fallbackText->isEmpty() ? *fallbackText : displayTextPreview.value_or(QString());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool canRecallMessage(const RecallCheck &check)
{
    // A missing sender id never equals my id, so it blocks recall, as does an empty own id.
    if (check.myParticipantId.isEmpty() || check.senderParticipantId != check.myParticipantId) {
        return false;
    }
    // A missing display status fails both comparisons and blocks recall.
    if (check.displayStatus != QLatin1String("NORMAL") && check.displayStatus != QLatin1String("EDITED")) {
        return false;
    }
    static const QStringList recallable {
        QStringLiteral("TEXT"), QStringLiteral("IMAGE"), QStringLiteral("VOICE"), QStringLiteral("CARD")};
    if (!recallable.contains(check.messageType)) {
        return false;
    }
    if (!check.serverReceivedAt) {
        return false;
    }
    const QDateTime received = QDateTime::fromString(*check.serverReceivedAt, Qt::ISODateWithMs);
    // A time that fails to parse gives an invalid QDateTime and no recall. Example: a difference
    // of 120000 ms is still allowed; 120001 is not. A receive time ahead of nowMs gives a negative
    // difference, which passes.
    return received.isValid() && check.nowMs - received.toMSecsSinceEpoch() <= RECALL_WINDOW_MS;
}

QStringList messageMenuActions(bool hasCopyText, bool canQuote, bool hasQuote, bool canRecall)
{
    QStringList actions;
    if (hasCopyText) {
        actions.append(QStringLiteral("copy"));
    }
    // Both flags must hold for "quote".
    if (canQuote && hasQuote) {
        actions.append(QStringLiteral("quote"));
    }
    if (canRecall) {
        actions.append(QStringLiteral("recall"));
    }
    return actions;
}

QString quoteStateForDisplayStatus(const std::optional<QString> &displayStatus)
{
    if (!displayStatus) {
        return QStringLiteral("UNAVAILABLE");
    }
    if (*displayStatus == QLatin1String("RECALLED")) {
        return QStringLiteral("RECALLED");
    }
    if (*displayStatus == QLatin1String("DELETED") || *displayStatus == QLatin1String("REDACTED")) {
        return QStringLiteral("UNAVAILABLE");
    }
    if (*displayStatus == QLatin1String("NORMAL") || *displayStatus == QLatin1String("EDITED")) {
        return QStringLiteral("AVAILABLE");
    }
    // Any other status, including unrecognised ones, is unavailable.
    return QStringLiteral("UNAVAILABLE");
}

} // namespace kelo::chat
