#pragma once

#include "core/records/ReminderRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::i18n {
class I18n;
}
namespace kelo::spaces {
class ReminderApi;
}
namespace kelo::ui {
class AlertDialogStore;
class ToastStore;
} // namespace kelo::ui

namespace kelo::reminders {

// What the reminders screen needs from the rest of the program. The composition root provides one
// instance to QML as the singleton `RemindersServices`; tests build their own.
class RemindersServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        spaces::ReminderApi *api = nullptr; // required
        const i18n::I18n *i18n = nullptr; // required
        ui::ToastStore *toasts = nullptr; // required
        ui::AlertDialogStore *alerts = nullptr; // required
        std::function<QDateTime()> now; // empty: the current time
    };

    // Every object named in `options` must outlive the services.
    explicit RemindersServices(Options options, QObject *parent = nullptr);
    static RemindersServices *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    const Options &options() const { return m_options; }
    QDateTime now() const;

private:
    Options m_options;
};

// One reminders screen: the conversation's list (loaded on open and after each operation, never
// polled), the completed section's state, and pause, resume and delete for the creator's own rows,
// one operation at a time. QML makes one per screen:
//   RemindersController { services: RemindersServices; conversationId: ... }
class RemindersController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::reminders::RemindersServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    // True until the first load settles.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool completedExpanded READ completedExpanded NOTIFY stateChanged)
    // An operation is in flight (every toggle and deletion is blocked meanwhile).
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // Rows: {id, title, paused, badge, line, mine, busy, actionLabel}.
    Q_PROPERTY(QVariantList ongoing READ ongoing NOTIFY stateChanged)
    // Rows: {id, title, line}.
    Q_PROPERTY(QVariantList completed READ completed NOTIFY stateChanged)

public:
    explicit RemindersController(QObject *parent = nullptr);

    RemindersServices *services() const { return m_services; }
    void setServices(RemindersServices *services);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);

    bool loading() const { return m_loading; }
    bool completedExpanded() const { return m_completedExpanded; }
    bool busy() const { return m_busyId.has_value(); }
    QVariantList ongoing() const;
    QVariantList completed() const;

    // On open: loads the list once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleCompleted();
    // Pauses an active reminder or resumes a paused one (the creator's rows only).
    Q_INVOKABLE void toggleStatus(double id);
    // Asks "Delete this reminder?"; "Delete" removes it and reloads.
    Q_INVOKABLE void requestDelete(double id);

signals:
    void servicesChanged();
    void conversationIdChanged();
    void stateChanged();

private:
    QString t(const QString &key, const QVariantMap &values = {}) const;
    const core::ReminderItem *findMine(double id) const;
    void load();
    // Marks `id` busy, runs `operation`, reloads; a failure shows the operation toast.
    void runOperation(double id, std::function<QCoro::Task<>()> operation);

    QPointer<RemindersServices> m_services;
    QString m_conversationId;
    core::ReminderList m_list;
    bool m_loading = true;
    bool m_started = false;
    bool m_completedExpanded = false;
    std::optional<double> m_busyId;
};

} // namespace kelo::reminders
