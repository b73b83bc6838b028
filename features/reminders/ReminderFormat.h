#pragma once

#include "core/records/ReminderRecords.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <functional>

// The texts of reminders: schedule lines, day lists, dates and the creator, in the user's language and
// in the device's local time.
namespace kelo::reminders {

// The dictionary lookup (I18n::t).
using TranslateFn = std::function<QString(const QString &key, const QVariantMap &values)>;

// "MON,fri, xyz" -> "Mon, Fri" ("一、五"): known tokens in the given order, repeats kept.
QString formatWeekdays(const TranslateFn &t, const QString &tokens);

// "3/9 08:05" in the current year, "2026/3/9 08:05" otherwise; "" for a text that is no date-time.
QString formatReminderDate(const TranslateFn &t, const QString &iso, const QDateTime &now,
    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The schedule line: "Daily at 8:00", "Every Mon, Fri at 08:00", the date of a one-time reminder,
// "Every 2 hours (09:00-18:00)", or "Next at ..." when nothing better is known.
QString formatReminderSchedule(const TranslateFn &t, const core::ReminderItem &item, const QDateTime &now,
    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The trimmed creator name, or "Member".
QString reminderCreatorLabel(const TranslateFn &t, const core::ReminderItem &item);

} // namespace kelo::reminders
