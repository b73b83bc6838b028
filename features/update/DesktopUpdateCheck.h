#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <functional>

namespace kelo::ui {
class AlertDialogStore;
class ToastStore;
} // namespace kelo::ui

namespace kelo::features {

struct DesktopUpdateCheckOptions {
    // Runs a desktop-shell command; null outside the desktop shell (the check never runs).
    std::function<QCoro::Task<QJsonValue>(QString command, QJsonObject args)> shellCommand;
    ui::AlertDialogStore *alerts = nullptr;
    ui::ToastStore *toasts = nullptr;
    std::function<QString(const QString &key, const QVariantMap &values)> t;
    int delayMs = 8000;
};

// Asks the shell's updater once per run, a few seconds after start, whether a newer version is
// published; offers it in an alert ("Later" or "Update now"); on consent downloads, verifies and
// installs it and restarts the program. A failed check says nothing; a failed update says so in a
// toast and the program keeps running.
//
// The offer never replaces an alert the user is reading: it waits until no alert is shown.
class DesktopUpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit DesktopUpdateCheck(DesktopUpdateCheckOptions options, QObject *parent = nullptr);

    // Starts the delay, the first time only. Unmounting (the root layout going away) cancels it.
    void mount();
    void unmount();

    bool isPending() const { return m_timer.isActive(); }
    // Whether checkNow() can do anything (only inside the desktop shell).
    bool isAvailable() const { return static_cast<bool>(m_options.shellCommand); }

    // The person asked (About > "Check for updates"): checks at once, in place of the delayed check
    // if that has not run yet. Unlike the start-up check it answers in a toast when there is nothing
    // newer or the check failed. Ignored while a check or an update is under way, or an offer waits to be
    // shown.
    void checkNow();

signals:
    // The check ended: with an offer shown (true) or without (false). For tests.
    void checked(bool offered);

private:
    QCoro::Task<> run(bool asked);
    QCoro::Task<> update(int rid);
    void offer(const QString &version, const QString &notes, int rid);
    void offerWhenNoAlert(const QString &version, const QString &notes, int rid);

    DesktopUpdateCheckOptions m_options;
    QTimer m_timer;
    bool m_started = false;
    bool m_checking = false;
    bool m_updating = false;
    QMetaObject::Connection m_waitForAlert;
};

} // namespace kelo::features
