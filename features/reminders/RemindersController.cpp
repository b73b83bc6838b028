/*
 * Supplies the reminders screen with its dependencies and turns the conversation's reminder list
 * into QML rows. RemindersServices aborts at construction unless all four required objects are
 * given. RemindersController loads the list once on start and rebuilds every row from the stored
 * list on each property read. Pause, resume and delete run one at a time: m_busyId blocks new
 * operations until the running one and its reload settle. The coroutines hold the controller
 * through a QPointer and stop after any await if it is gone.
 */
#include "features/reminders/RemindersController.h"

#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"
#include "core/spaces/ReminderApi.h"
#include "features/reminders/ReminderFormat.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

namespace kelo::reminders {

namespace {
// Joins the schedule or completion part of a row line with the creator part; a completed row
// without a date starts with this separator.
const QString kMiddleDot = QStringLiteral(" · ");
} // namespace

RemindersServices::RemindersServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.api || !m_options.i18n || !m_options.toasts || !m_options.alerts) {
        qFatal("RemindersServices needs the reminder requests, the dictionaries, the toast and the alert");
    }
}

RemindersServices *RemindersServices::create(QQmlEngine *, QJSEngine *engine)
{
    return kelo::qmlSingletonFrom<RemindersServices>(engine);
}

QDateTime RemindersServices::now() const
{
    // Tests can inject a clock through Options::now, which keeps the date texts reproducible.
    return m_options.now ? m_options.now() : QDateTime::currentDateTime();
}

RemindersController::RemindersController(QObject *parent)
    : QObject(parent)
{
}

void RemindersController::setServices(RemindersServices *services)
{
    if (m_services == services) {
        return;
    }
    m_services = services;
    emit servicesChanged();
    // Rows are empty without services, so a change of services also changes every row property.
    emit stateChanged();
}

void RemindersController::setConversationId(const QString &conversationId)
{
    if (m_conversationId == conversationId) {
        return;
    }
    // Changing the conversation does not reload; start uses whichever id is set when it first
    // runs, so the id must be set before start.
    m_conversationId = conversationId;
    emit conversationIdChanged();
}

QString RemindersController::t(const QString &key, const QVariantMap &values) const
{
    // Without services every text is empty.
    return m_services ? m_services->options().i18n->t(key, values) : QString();
}

QVariantList RemindersController::ongoing() const
{
    QVariantList rows;
    if (!m_services) {
        return rows;
    }
    const TranslateFn tr = [this](const QString &key, const QVariantMap &values) { return t(key, values); };
    const QDateTime now = m_services->now();
    for (const core::ReminderItem &item : m_list.ongoing) {
        // Any status other than PAUSED is treated as running, and the action label offers pause.
        const bool paused = item.status == QLatin1String("PAUSED");
        QString badge;
        if (item.intensity == QLatin1String("MEDIUM")) {
            badge = t(QStringLiteral("reminder.intensityBadgeMedium"));
        } else if (item.intensity == QLatin1String("HIGH")) {
            // Intensities other than MEDIUM and HIGH get no badge.
            badge = t(QStringLiteral("reminder.intensityBadgeHigh"));
        }
        rows.append(QVariantMap {{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title},
            {QStringLiteral("paused"), paused}, {QStringLiteral("badge"), badge},
            {QStringLiteral("pausedBadge"), paused ? t(QStringLiteral("reminder.pausedBadge")) : QString()},
            {QStringLiteral("line"),
                formatReminderSchedule(tr, item, now) + kMiddleDot
                    + t(QStringLiteral("reminder.byCreator"),
                        {{QStringLiteral("name"), reminderCreatorLabel(tr, item)}})},
            {QStringLiteral("mine"), item.mine}, {QStringLiteral("busy"), m_busyId && *m_busyId == item.id},
            {QStringLiteral("actionLabel"),
                t(paused ? QStringLiteral("reminder.resume") : QStringLiteral("reminder.pause"))}});
    }
    return rows;
}

QVariantList RemindersController::completed() const
{
    QVariantList rows;
    if (!m_services) {
        return rows;
    }
    const TranslateFn tr = [this](const QString &key, const QVariantMap &values) { return t(key, values); };
    const QDateTime now = m_services->now();
    for (const core::ReminderItem &item : m_list.completed) {
        // Without a known time only the dot and the creator remain.
        const QString date = item.lastRunAt ? formatReminderDate(tr, *item.lastRunAt, now) : QString();
        const QString when
            = date.isEmpty() ? QString() : t(QStringLiteral("reminder.completedAt"), {{QStringLiteral("date"), date}});
        rows.append(QVariantMap {{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title},
            {QStringLiteral("line"),
                when + kMiddleDot
                    + t(QStringLiteral("reminder.byCreator"),
                        {{QStringLiteral("name"), reminderCreatorLabel(tr, item)}})}});
    }
    return rows;
}

void RemindersController::start()
{
    if (m_started || !m_services) {
        return;
    }
    // Set before loading, so a second start while the first load is still in flight does nothing.
    m_started = true;
    load();
}

void RemindersController::toggleCompleted()
{
    m_completedExpanded = !m_completedExpanded;
    emit stateChanged();
}

const core::ReminderItem *RemindersController::findMine(double id) const
{
    // The first ongoing row with this id decides; a matching row that is not the user's own yields
    // null, just like a missing one.
    for (const core::ReminderItem &item : m_list.ongoing) {
        if (item.id == id) {
            return item.mine ? &item : nullptr;
        }
    }
    return nullptr;
}

void RemindersController::load()
{
    // Everything the coroutine needs is passed as parameters rather than captured, so the values
    // live in the coroutine frame after load returns.
    auto run = [](QPointer<RemindersController> self, spaces::ReminderApi *api, QString conversationId,
                   ui::ToastStore *toasts, QString failed) -> QCoro::Task<> {
        std::optional<core::ReminderList> list;
        try {
            list = co_await api->list(conversationId);
        } catch (...) {
            list.reset();
        }
        if (!self) {
            co_return;
        }
        // A successful load replaces the whole list; a failed one keeps the previous list.
        if (list) {
            self->m_list = std::move(*list);
        } else if (self->m_loading) {
            // The first load failed: the screen stays empty (the user can leave and come back).
            toasts->show(failed);
        }
        self->m_loading = false;
        emit self->stateChanged();
    };
    const auto &o = m_services->options();
    // Errors that escape the coroutine are dropped by the empty handler.
    kelo::startDetached(run(this, o.api, m_conversationId, o.toasts, t(QStringLiteral("reminder.loadFailed"))),
        [](std::exception_ptr) {});
}

void RemindersController::runOperation(double id, std::function<QCoro::Task<>()> operation)
{
    // Set before the work starts so toggleStatus and requestDelete refuse new requests until the
    // reset at the end.
    m_busyId = id;
    emit stateChanged();
    auto run = [](QPointer<RemindersController> self, std::function<QCoro::Task<>()> work, ui::ToastStore *toasts,
                   QString failed) -> QCoro::Task<> {
        bool ok = true;
        try {
            co_await work();
        } catch (...) {
            ok = false;
        }
        if (!self) {
            co_return;
        }
        if (ok) {
            std::optional<core::ReminderList> list;
            try {
                // The reload goes through the controller's current services and conversation id,
                // read after the operation finished.
                list = co_await self->m_services->options().api->list(self->m_conversationId);
            } catch (...) {
                list.reset();
            }
            if (!self) {
                co_return;
            }
            // If the reload fails after a successful operation the old list stays and no toast is
            // shown.
            if (list) {
                self->m_list = std::move(*list);
            }
        } else {
            toasts->show(failed);
        }
        self->m_busyId.reset();
        emit self->stateChanged();
    };
    kelo::startDetached(
        run(this, std::move(operation), m_services->options().toasts, t(QStringLiteral("reminder.opFailed"))),
        [](std::exception_ptr) {});
}

void RemindersController::toggleStatus(double id)
{
    const core::ReminderItem *item = findMine(id);
    if (!m_services || m_busyId || item == nullptr) {
        return;
    }
    // The target status is derived from the row as currently loaded: PAUSED becomes ACTIVE,
    // anything else becomes PAUSED.
    const QString status
        = item->status == QLatin1String("PAUSED") ? QStringLiteral("ACTIVE") : QStringLiteral("PAUSED");
    spaces::ReminderApi *api = m_services->options().api;
    const QString conversationId = m_conversationId;
    // The api pointer and conversation id are copied into the work so it does not read the
    // controller while it runs.
    runOperation(id,
        [api, conversationId, id, status]() -> QCoro::Task<> { co_await api->setStatus(conversationId, id, status); });
}

void RemindersController::requestDelete(double id)
{
    // The same guards run now, to avoid asking about a row that cannot be deleted, and again in
    // the button action.
    if (!m_services || m_busyId || findMine(id) == nullptr) {
        return;
    }
    ui::AlertRequest request;
    request.title = t(QStringLiteral("reminder.deleteConfirmTitle"));
    request.message = t(QStringLiteral("reminder.deleteConfirmBody"));
    QPointer<RemindersController> self(this);
    // The cancel button has no action; only the destructive button starts the removal.
    request.buttons = {{t(QStringLiteral("common.cancel")), QStringLiteral("cancel"), {}},
        {t(QStringLiteral("reminder.deleteConfirmYes")), QStringLiteral("destructive"), [self, id] {
             // Something may have started while the question was open.
             if (!self || self->m_busyId || self->findMine(id) == nullptr) {
                 return;
             }
             spaces::ReminderApi *api = self->m_services->options().api;
             const QString conversationId = self->m_conversationId;
             self->runOperation(
                 id, [api, conversationId, id]() -> QCoro::Task<> { co_await api->remove(conversationId, id); });
         }}};
    m_services->options().alerts->show(std::move(request));
}

} // namespace kelo::reminders
