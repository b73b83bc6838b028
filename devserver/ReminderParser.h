#pragma once

#include "devserver/ReminderSchedule.h"

#include <QString>
#include <QTimeZone>
#include <optional>

namespace kelo::devserver {

// Rova's reading of "remind me ..." in a chat. Only a few plain English forms are understood:
//   every day / daily at 8:00        every Monday and Friday at 18:30     every weekday at 7am
//   every 2 hours / every 90 minutes in 10 minutes / in one hour        at 21:15 / tomorrow at 9
//   on 2027-01-05 at 9:30
// The rest of the sentence ("to drink water") becomes the title. Anything else is not a reminder.
struct ParsedReminder {
    ReminderSchedule schedule;
    QString title;
};

struct ReminderReading {
    enum class Outcome {
        NotAsked, // the text does not ask for a reminder
        Understood,
        NoSchedule, // asked, but no time Rova understands
        InThePast, // a one-time reminder whose time has passed
    };
    Outcome outcome = Outcome::NotAsked;
    ParsedReminder reminder;
};

ReminderReading readReminderRequest(const QString &text, qint64 nowMs, const QTimeZone &zone);

// How Rova repeats a schedule back ("every day at 08:00", "every Mon, Fri at 18:30", "on 12/24 at
// 09:30"), in the reminder's zone.
QString describeSchedule(const ReminderSchedule &schedule, const QTimeZone &zone);

} // namespace kelo::devserver
