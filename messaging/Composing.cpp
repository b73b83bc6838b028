#include "messaging/Composing.h"

#include <array>

namespace kelo::messaging {

QList<BatchItem> buildComposedBatchItems(const QList<OutboxItem> &queued, const QList<ComposedImage> &images,
    const QString &finalText, const QString &finalClientMessageId)
{
    QList<BatchItem> items;
    items.reserve(queued.size() + images.size() + 1);
    for (const OutboxItem &item : queued) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_TEXT), item.clientMessageId, item.text, {}, {}});
    }
    for (const ComposedImage &image : images) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_IMAGE), image.clientMessageId, {}, image.image, {}});
    }
    if (!finalText.isEmpty() && !finalClientMessageId.isEmpty()) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_TEXT), finalClientMessageId, finalText, {}, {}});
    }
    return items;
}

bool shouldShowTimeDivider(std::optional<qint64> previousMs, qint64 currentMs, qint64 gapMs)
{
    return !previousMs.has_value() || currentMs - *previousMs > gapMs;
}

QString formatMessageTime(const QDateTime &date, const QDateTime &now)
{
    static const std::array<QString, 7> weekdays {QStringLiteral("星期日"), QStringLiteral("星期一"),
        QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
        QStringLiteral("星期六")};

    const QDateTime local = date.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    // Calendar days between the two local dates: the midnights' difference, rounded.
    const qint64 days = local.date().daysTo(today);
    if (days == 0) {
        return time;
    }
    if (days == 1) {
        return QStringLiteral("昨天 ") + time;
    }
    if (days >= 2 && days <= 6) {
        return weekdays.at(local.date().dayOfWeek() % 7) + QLatin1Char(' ') + time;
    }
    QString label = QStringLiteral("%1月%2日 %3").arg(local.date().month()).arg(local.date().day()).arg(time);
    if (local.date().year() != today.year()) {
        label.prepend(QStringLiteral("%1年").arg(local.date().year(), 4, 10, QLatin1Char('0')));
    }
    return label;
}

} // namespace kelo::messaging
