/*
 * Builds the item list a composed send carries, decides where time dividers go, and labels a
 * divider from how many calendar days separate the message's local date from today.
 */
#include "messaging/Composing.h"

#include "core/i18n/I18n.h"

#include <QLocale>

namespace kelo::messaging {

QList<BatchItem> buildComposedBatchItems(const QList<OutboxItem> &queued, const QList<ComposedImage> &images,
    const QString &finalText, const QString &finalClientMessageId)
{
    QList<BatchItem> items;
    // At most one item per queued text, one per image and one for the final text.
    items.reserve(queued.size() + images.size() + 1);
    for (const OutboxItem &item : queued) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_TEXT), item.clientMessageId, item.text, {}, {}});
    }
    for (const ComposedImage &image : images) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_IMAGE), image.clientMessageId, {}, image.image, {}});
    }
    // The final text is dropped when either it or its id is empty.
    if (!finalText.isEmpty() && !finalClientMessageId.isEmpty()) {
        items.append(BatchItem {QString::fromLatin1(BATCH_ITEM_TEXT), finalClientMessageId, finalText, {}, {}});
    }
    return items;
}

bool shouldShowTimeDivider(std::optional<qint64> previousMs, qint64 currentMs, qint64 gapMs)
{
    // The comparison is strict: with the default 300000, messages 300000 ms apart get no divider
    // and 300001 ms apart get one. A current time before the previous one never shows a divider.
    return !previousMs.has_value() || currentMs - *previousMs > gapMs;
}

QString formatMessageTime(const QDateTime &date, const QDateTime &now, const i18n::I18n &i18n)
{
    const QLocale locale(i18n.getLocale());
    const QDateTime local = date.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    const QVariantMap values {{QStringLiteral("time"), time}};
    // Calendar days between the two local dates.
    const qint64 days = local.date().daysTo(today);
    if (days == 0) {
        return time;
    }
    if (days == 1) {
        return i18n.t(QStringLiteral("chat.timeYesterday"), values);
    }
    if (days >= 2 && days <= 6) {
        return locale.dayName(local.date().dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') + time;
    }
    // The year is compared on the local dates, so a message from 31 December seen on 1 January
    // gets the full-date pattern.
    const QString pattern = i18n.t(local.date().year() == today.year() ? QStringLiteral("chat.timeMonthDay")
                                                                       : QStringLiteral("chat.timeFullDate"));
    return locale.toString(local.date(), pattern) + QLatin1Char(' ') + time;
}

} // namespace kelo::messaging
