#pragma once

#include "messaging/MessageInputs.h"
#include "messaging/Outbox.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kelo::i18n {
class I18n;
}

// Assembling what the composer sends, and the time dividers between messages.
namespace kelo::messaging {

inline constexpr qint64 TIME_DIVIDER_GAP_MS = 300000; // 5 minutes

// An uploaded picture with the client id its message will carry.
struct ComposedImage {
    QString clientMessageId;
    UploadedImage image;
};

// One text item per queued item, then one image item per image, then the final text when both it
// and its id are non-empty. Quotes are attached by the caller.
QList<BatchItem> buildComposedBatchItems(const QList<OutboxItem> &queued, const QList<ComposedImage> &images,
    const QString &finalText, const QString &finalClientMessageId);

// True when there is no previous message or the gap to it is greater than `gapMs`.
bool shouldShowTimeDivider(std::optional<qint64> previousMs, qint64 currentMs, qint64 gapMs = TIME_DIVIDER_GAP_MS);

// The divider label on the local clock, in the interface's language: "09:05" today, "Yesterday
// 09:05" / "昨天 09:05" yesterday, the weekday's name and the time two to six days ago ("Sunday
// 09:05" / "星期日 09:05"), "Mar 3 09:05" / "3月3日 09:05" otherwise within the current year, and
// "Mar 3, 2023 09:05" / "2023年3月3日 09:05" for another year (and for future dates the same date
// forms). The words and date patterns come from the dictionaries, the weekday and month names from
// the locale.
QString formatMessageTime(const QDateTime &date, const QDateTime &now, const i18n::I18n &i18n);

} // namespace kelo::messaging
