/*
 * Keeps reminders as rows of the `reminders` table and moves them between ACTIVE, PAUSED and
 * COMPLETED. Chat text becomes a row through answerRequest and create, which store the first run
 * in next_run_at. A QTimer started by startTicking calls runDue, which advances each due row and
 * then posts its text into the conversation through ImService. The HTTP-facing methods check
 * membership through ImService, changes also require the caller to be the creator, and itemJson is
 * where a row gets its JSON shape. Times are milliseconds from the shared Clock; wall-clock times
 * are read in the service's zone.
 */
#include "devserver/ReminderService.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/ImService.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <cstdio>

namespace kelo::devserver {

namespace {

// A stored millisecond column becomes ISO text through isoTime; SQL NULL stays JSON null.
QJsonValue msOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoTime(value.toLongLong()));
}

QJsonValue textOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// Empty text is stored as SQL NULL, so it reads back as JSON null through textOrNull.
QVariant nullable(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Columns a schedule type does not use are NULL and come back as an invalid time, an empty day
// list or zero.
ReminderSchedule scheduleOf(const QSqlQuery &q)
{
    ReminderSchedule s;
    s.type = q.value(QStringLiteral("schedule_type")).toString();
    s.timeOfDay = QTime::fromString(q.value(QStringLiteral("time_of_day")).toString(), QStringLiteral("HH:mm"));
    const QString days = q.value(QStringLiteral("days_of_week")).toString();
    // Without this check an empty column would split into a list holding one empty string, and a
    // weekly schedule would not count as having no days.
    if (!days.isEmpty())
        s.days = days.split(QLatin1Char(','));
    s.runAtMs = q.value(QStringLiteral("run_at")).toLongLong();
    s.intervalMinutes = q.value(QStringLiteral("interval_minutes")).toInt();
    return s;
}

// A path id is a positive whole number; anything else names no reminder.
qint64 parseId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Text such as "abc", "0" or "-3" gets the same not-found error as an id with no row.
    if (!ok || id <= 0)
        throw ApiError::notFound(QStringLiteral("No such reminder"));
    return id;
}

} // namespace

ReminderService::ReminderService(Database &db, const Clock &clock, ImService &im, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
    , m_im(im)
    , m_zone(std::move(zone))
{
    // Catching std::exception here keeps a failed delivery from leaving the Qt event loop; it is
    // logged to stderr and later ticks still run.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        try {
            runDue();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "reminder delivery failed: %s\n", error.what());
        }
    });
}

// Until this is called nothing is delivered on its own; runDue can still be called directly.
void ReminderService::startTicking(int tickMs)
{
    m_tick.start(tickMs);
}

std::optional<QString> ReminderService::answerRequest(
    const QString &conversationId, const QString &userNo, const QString &displayName, const QString &text)
{
    const ReminderReading reading = readReminderRequest(text, m_clock.nowMs(), m_zone);
    const QString who = displayName.trimmed().isEmpty() ? QStringLiteral("friend") : displayName.trimmed();
    switch (reading.outcome) {
    case ReminderReading::Outcome::NotAsked:
        return std::nullopt;
    case ReminderReading::Outcome::InThePast:
        return QStringLiteral("That time has already passed, %1. When else should I remind you?").arg(who);
    case ReminderReading::Outcome::NoSchedule:
        return QStringLiteral(
            "I can set reminders like \"remind me every day at 8:00 to drink water\", \"remind me every Monday "
            "and Friday at 18:30 to call mum\" or \"remind me in 10 minutes to stretch\". When should I remind you?");
    case ReminderReading::Outcome::Understood:
        break;
    }
    // Paused reminders count toward the limit along with active ones; completed ones do not.
    const qint64 active = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM reminders WHERE conversation_id = ? AND "
                                                     "status IN ('ACTIVE', 'PAUSED')"),
                                  {conversationId})
                              .value_or(0)
                              .toLongLong();
    // With 50 active or paused reminders in the chat, the next request is refused before anything
    // is stored.
    if (active >= MaxActivePerConversation)
        return QStringLiteral("This chat already has %1 reminders. Delete one first, %2.")
            .arg(MaxActivePerConversation)
            .arg(who);
    create(conversationId, userNo, displayName, reading.reminder);
    return QStringLiteral("Okay %1, I'll remind you %2: %3")
        .arg(who, describeSchedule(reading.reminder.schedule, m_zone), reading.reminder.title);
}

qint64 ReminderService::create(
    const QString &conversationId, const QString &userNo, const QString &displayName, const ParsedReminder &reminder)
{
    const qint64 now = m_clock.nowMs();
    const ReminderSchedule &s = reminder.schedule;
    // The anchor is one interval after now, so "every 90 minutes" created at time N first fires at
    // N + 5,400,000 ms; other schedule types ignore the anchor. A one-time time already past gives
    // no run, and the row is stored COMPLETED with a NULL next_run_at.
    const auto next = nextRunAfter(s, now, now + s.intervalMinutes * 60LL * 1000, m_zone);
    QStringList days = s.days;
    // Each type fills only its own columns: time_of_day as HH:mm text, days joined with commas
    // (e.g. "MON,FRI"), run_at or interval_minutes; the rest stay NULL.
    m_db.run(QStringLiteral("INSERT INTO reminders (conversation_id, creator_user_no, creator_name, title, "
                            "schedule_type, time_of_day, days_of_week, run_at, interval_minutes, timezone, status, "
                            "next_run_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {conversationId, userNo, nullable(displayName.trimmed()), reminder.title, s.type,
            s.type == QLatin1String("DAILY") || s.type == QLatin1String("WEEKLY")
                ? QVariant(s.timeOfDay.toString(QStringLiteral("HH:mm")))
                : QVariant(),
            nullable(days.join(QLatin1Char(','))), s.type == QLatin1String("ONCE") ? QVariant(s.runAtMs) : QVariant(),
            s.type == QLatin1String("INTERVAL") ? QVariant(s.intervalMinutes) : QVariant(),
            QString::fromUtf8(m_zone.id()), next ? QStringLiteral("ACTIVE") : QStringLiteral("COMPLETED"),
            next ? QVariant(*next) : QVariant(), now});
    // SQLite's last_insert_rowid gives the id of the row inserted just above on this connection.
    return m_db.scalar(QStringLiteral("SELECT last_insert_rowid()"))->toLongLong();
}

// Reads the row afresh, so callers see what is stored; a missing id gives an empty object.
// creatorPersonId is the creator's user number read as a number, and mine is true only when that
// number equals the viewer's.
QJsonObject ReminderService::itemJson(qint64 id, const QString &viewer)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT * FROM reminders WHERE id = ?"), {id});
    if (!q.next())
        return {};
    const QString creator = q.value(QStringLiteral("creator_user_no")).toString();
    return QJsonObject {{QStringLiteral("id"), id},
        {QStringLiteral("title"), q.value(QStringLiteral("title")).toString()},
        {QStringLiteral("scheduleType"), q.value(QStringLiteral("schedule_type")).toString()},
        {QStringLiteral("timeOfDay"), textOrNull(q.value(QStringLiteral("time_of_day")))},
        {QStringLiteral("daysOfWeek"), textOrNull(q.value(QStringLiteral("days_of_week")))},
        {QStringLiteral("runAt"), msOrNull(q.value(QStringLiteral("run_at")))},
        {QStringLiteral("intervalMinutes"),
            q.value(QStringLiteral("interval_minutes")).isNull()
                ? QJsonValue(QJsonValue::Null)
                : QJsonValue(q.value(QStringLiteral("interval_minutes")).toInt())},
        {QStringLiteral("timezone"), q.value(QStringLiteral("timezone")).toString()},
        {QStringLiteral("status"), q.value(QStringLiteral("status")).toString()},
        {QStringLiteral("nextRunAt"), msOrNull(q.value(QStringLiteral("next_run_at")))},
        {QStringLiteral("lastRunAt"), msOrNull(q.value(QStringLiteral("last_run_at")))},
        {QStringLiteral("intensity"), q.value(QStringLiteral("intensity")).toString()},
        {QStringLiteral("creatorPersonId"), creator.toDouble()},
        {QStringLiteral("creatorDisplayName"), textOrNull(q.value(QStringLiteral("creator_name")))},
        {QStringLiteral("mine"), creator == viewer}};
}

QJsonObject ReminderService::list(const QString &userNo, const QString &conversationId)
{
    m_im.requireMember(conversationId, userNo);
    QJsonArray ongoing;
    QJsonArray completed;
    QSqlQuery q
        = m_db.run(QStringLiteral("SELECT id, status FROM reminders WHERE conversation_id = ? ORDER BY created_at, id"),
            {conversationId});
    // All ids are gathered before any JSON is built, so itemJson's own queries do not run while
    // this result is still being read.
    QList<QPair<qint64, bool>> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString() == QLatin1String("COMPLETED")});
    // ACTIVE and PAUSED rows both go to ongoing; each list keeps creation order, ties broken by
    // id.
    for (const auto &[id, done] : rows)
        (done ? completed : ongoing).append(itemJson(id, userNo));
    return {{QStringLiteral("ongoing"), ongoing}, {QStringLiteral("completed"), completed}};
}

// Checks run in order: membership, then the id's form, then that the row belongs to this
// conversation (an id from another chat reads as not found), then that the caller created it.
qint64 ReminderService::requireOwned(const QString &userNo, const QString &conversationId, const QString &idText)
{
    m_im.requireMember(conversationId, userNo);
    const qint64 id = parseId(idText);
    const auto creator
        = m_db.scalar(QStringLiteral("SELECT creator_user_no FROM reminders WHERE id = ? AND conversation_id = ?"),
            {id, conversationId});
    if (!creator)
        throw ApiError::notFound(QStringLiteral("No such reminder"));
    if (creator->toString() != userNo)
        throw ApiError::forbidden(QStringLiteral("Only the person who set this reminder can change it"));
    return id;
}

QJsonObject ReminderService::setStatus(
    const QString &userNo, const QString &conversationId, const QString &idText, const QString &status)
{
    // Only ACTIVE or PAUSED can be asked for; COMPLETED is reached only through delivery or
    // creation.
    if (status != QLatin1String("ACTIVE") && status != QLatin1String("PAUSED"))
        throw ApiError::badRequest(QStringLiteral("`status` must be ACTIVE or PAUSED"));
    const qint64 id = requireOwned(userNo, conversationId, idText);
    // The status read and the update below run in one transaction, so the update is based on the
    // status just read.
    Transaction tx(m_db);
    QSqlQuery q = m_db.run(QStringLiteral("SELECT * FROM reminders WHERE id = ?"), {id});
    q.next();
    if (q.value(QStringLiteral("status")).toString() == QLatin1String("COMPLETED"))
        throw ApiError::badRequest(QStringLiteral("This reminder has already been delivered"));
    // Pausing keeps next_run_at; runDue picks only ACTIVE rows, so a paused one waits. Asking
    // ACTIVE for a row already ACTIVE matches neither branch and changes nothing.
    if (status == QLatin1String("PAUSED")) {
        m_db.run(QStringLiteral("UPDATE reminders SET status = 'PAUSED' WHERE id = ?"), {id});
    } else if (q.value(QStringLiteral("status")).toString() == QLatin1String("PAUSED")) {
        // Resuming counts from now: runs missed while paused are not delivered; a one-time reminder
        // whose time passed while paused is delivered at once.
        const qint64 now = m_clock.nowMs();
        // Example: a one-time run_at of 10:00 resumed at 10:05 becomes 10:05, so the next tick
        // delivers it. An interval reminder is anchored one interval after the resume.
        ReminderSchedule s = scheduleOf(q);
        if (s.type == QLatin1String("ONCE"))
            s.runAtMs = std::max(s.runAtMs, now);
        const auto next = s.type == QLatin1String("ONCE")
            ? std::optional<qint64>(s.runAtMs)
            : nextRunAfter(s, now, now + s.intervalMinutes * 60LL * 1000, m_zone);
        m_db.run(QStringLiteral("UPDATE reminders SET status = 'ACTIVE', next_run_at = ? WHERE id = ?"),
            {next ? QVariant(*next) : QVariant(), id});
    }
    tx.commit();
    // Answers with the row as now stored.
    return itemJson(id, userNo);
}

void ReminderService::remove(const QString &userNo, const QString &conversationId, const QString &idText)
{
    const qint64 id = requireOwned(userNo, conversationId, idText);
    m_db.run(QStringLiteral("DELETE FROM reminders WHERE id = ?"), {id});
}

QJsonObject ReminderService::alarms(const QString &userNo)
{
    // Ringing alarms are for the caller's own high-intensity reminders in conversations they are in.
    QJsonArray out;
    // Only the caller's own high-intensity active rows, in id order; rows are collected first so
    // membership checks and itemJson run after this query is read.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT r.id, r.conversation_id FROM reminders r WHERE r.creator_user_no = ? "
                                          "AND r.intensity = 'HIGH' AND r.status = 'ACTIVE' ORDER BY r.id"),
        {userNo});
    QList<QPair<qint64, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    for (const auto &[id, conversationId] : rows) {
        // Conversations the caller no longer takes part in are skipped.
        if (!m_im.participantOfUser(conversationId, userNo))
            continue;
        QJsonObject item = itemJson(id, userNo);
        // Each alarm also names its conversation, since alarms are gathered across chats.
        item.insert(QStringLiteral("originConversationId"), conversationId);
        out.append(item);
    }
    return {{QStringLiteral("alarms"), out}};
}

// Takes a snapshot of the rows due at one instant, then handles them one by one in order of due
// time.
int ReminderService::runDue()
{
    const qint64 now = m_clock.nowMs();
    QSqlQuery q = m_db.run(QStringLiteral("SELECT * FROM reminders WHERE status = 'ACTIVE' AND next_run_at IS NOT NULL "
                                          "AND next_run_at <= ? ORDER BY next_run_at, id"),
        {now});
    struct Due {
        qint64 id;
        QString conversationId;
        QString title;
        ReminderSchedule schedule;
        qint64 scheduledAt;
    };
    QList<Due> due;
    while (q.next())
        due.append({q.value(QStringLiteral("id")).toLongLong(), q.value(QStringLiteral("conversation_id")).toString(),
            q.value(QStringLiteral("title")).toString(), scheduleOf(q),
            q.value(QStringLiteral("next_run_at")).toLongLong()});
    int delivered = 0;
    for (const Due &d : std::as_const(due)) {
        // The row moves on before the message goes out, so a failure never delivers it twice.
        const auto next = d.schedule.type == QLatin1String("ONCE")
            ? std::nullopt
            : nextRunAfter(d.schedule, now, d.scheduledAt, m_zone);
        // last_run_at records the scheduled time, not the moment of the tick.
        m_db.run(QStringLiteral("UPDATE reminders SET status = ?, next_run_at = ?, last_run_at = ? WHERE id = ?"),
            {next ? QStringLiteral("ACTIVE") : QStringLiteral("COMPLETED"), next ? QVariant(*next) : QVariant(),
                d.scheduledAt, d.id});
        // The message goes out as the conversation's agent with the text "⏰ Reminder: " followed
        // by the title.
        const QJsonObject posted = m_im.postAsAgent(d.conversationId, QStringLiteral("TEXT"), QStringLiteral("text.v1"),
            {{QStringLiteral("text"), QStringLiteral("⏰ Reminder: %1").arg(d.title)}});
        if (posted.isEmpty()) {
            // The conversation (or its agent) is gone; so is the reminder.
            m_db.run(QStringLiteral("DELETE FROM reminders WHERE id = ?"), {d.id});
            continue;
        }
        // Only messages that were posted are counted.
        ++delivered;
    }
    return delivered;
}

} // namespace kelo::devserver
