/*
 * Checks for a desktop update through shell commands and offers to install it. mount starts a
 * single-shot timer once, and checkNow runs the same check on request. Only the requested check
 * toasts when the check fails or there is nothing to install. A reply carrying a numeric rid is
 * offered in an alert, but only once no other alert is open. Accepting it downloads, installs and
 * restarts through further shell commands, and the m_checking, m_updating and m_waitForAlert state
 * blocks a manual check meanwhile.
 */
#include "DesktopUpdateCheck.h"

#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "shell/Async.h"

#include <QPointer>

namespace kelo::features {

DesktopUpdateCheck::DesktopUpdateCheck(DesktopUpdateCheckOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    m_timer.setSingleShot(true);
    // A timer-driven check is not asked for, so it stays silent when it fails or finds nothing.
    connect(&m_timer, &QTimer::timeout, this, [this] { startDetached(run(false), {}); });
}

void DesktopUpdateCheck::mount()
{
    // Without a shell command there is nothing to check; the flag makes repeated mounts start the
    // timer only once.
    if (!m_options.shellCommand || m_started) {
        return;
    }
    m_started = true;
    m_timer.start(m_options.delayMs);
}

void DesktopUpdateCheck::unmount()
{
    m_timer.stop();
    // Drops a pending wait for an open alert, so no offer appears after unmount.
    disconnect(m_waitForAlert);
}

void DesktopUpdateCheck::checkNow()
{
    // Refused while a check or an update runs or an offer is waiting for an alert to close.
    if (!isAvailable() || m_checking || m_updating || m_waitForAlert) {
        return;
    }
    // This check stands for the start-up one.
    m_started = true;
    // Stopping the timer keeps the start-up check from running a second time after this one.
    m_timer.stop();
    startDetached(run(true), {});
}

QCoro::Task<> DesktopUpdateCheck::run(bool asked)
{
    QPointer<DesktopUpdateCheck> self(this);
    m_checking = true;
    QJsonValue answer;
    bool failed = false;
    try {
        answer = co_await m_options.shellCommand(QStringLiteral("plugin:updater|check"), QJsonObject());
    } catch (...) {
        // Offline, or the manifest is unreachable or malformed: no retry this run, and nothing to
        // say unless the person asked.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    m_checking = false;
    const QJsonObject handle = answer.toObject();
    // Only an object carrying a numeric rid counts as an available update; any other reply is
    // treated as up to date.
    if (failed || !answer.isObject() || !handle.value(QLatin1String("rid")).isDouble()) {
        if (asked) {
            ui::showToast(*m_options.toasts,
                m_options.t(
                    failed ? QStringLiteral("desktopUpdate.checkFailed") : QStringLiteral("desktopUpdate.upToDate"),
                    {}));
        }
        emit checked(false);
        co_return;
    }
    offerWhenNoAlert(handle.value(QLatin1String("version")).toString(), handle.value(QLatin1String("body")).toString(),
        handle.value(QLatin1String("rid")).toInt());
}

void DesktopUpdateCheck::offerWhenNoAlert(const QString &version, const QString &notes, int rid)
{
    if (!m_options.alerts->isShown()) {
        offer(version, notes, rid);
        return;
    }
    // Another alert is being read: wait until it has closed and its button's action has run (which
    // may show a follow-up alert), then try again.
    disconnect(m_waitForAlert);
    // The connection is kept in m_waitForAlert, so a new wait replaces the old one and checkNow
    // can see that an offer is pending.
    m_waitForAlert = connect(m_options.alerts, &ui::AlertDialogStore::requestChanged, this, [=, this] {
        if (m_options.alerts->isShown()) {
            return;
        }
        disconnect(m_waitForAlert);
        // Deferring to the next event loop turn lets the closed alert's button action run first;
        // if it opens another alert, the offer waits again.
        QTimer::singleShot(0, this, [=, this] { offerWhenNoAlert(version, notes, rid); });
    });
}

void DesktopUpdateCheck::offer(const QString &version, const QString &notes, int rid)
{
    const QString body = notes.trimmed();
    // Empty or blank release notes are replaced by the default notes text.
    ui::showAlert(*m_options.alerts,
        m_options.t(QStringLiteral("desktopUpdate.title"), {{QStringLiteral("version"), version}}),
        body.isEmpty() ? m_options.t(QStringLiteral("desktopUpdate.defaultNotes"), {}) : body,
        {{m_options.t(QStringLiteral("desktopUpdate.later"), {}), QStringLiteral("cancel"), {}},
            {m_options.t(QStringLiteral("desktopUpdate.updateNow"), {}), {},
                [this, rid] { startDetached(update(rid), {}); }}});
    emit checked(true);
}

QCoro::Task<> DesktopUpdateCheck::update(int rid)
{
    QPointer<DesktopUpdateCheck> self(this);
    // Stays true once the restart command has been sent; only a failure clears it and allows
    // another check.
    m_updating = true;
    ui::showToast(*m_options.toasts, m_options.t(QStringLiteral("desktopUpdate.downloading"), {}));
    try {
        // Named arguments: g++ 12 mishandles braced temporaries inside co_await.
        QJsonObject install;
        install.insert(QStringLiteral("rid"), rid);
        install.insert(QStringLiteral("channel"), QJsonValue::Null);
        co_await m_options.shellCommand(QStringLiteral("plugin:updater|download_and_install"), install);
        // If the object is gone after the install, the restart is not requested.
        if (!self) {
            co_return;
        }
        co_await m_options.shellCommand(QStringLiteral("plugin:process|restart"), QJsonObject());
    } catch (...) {
        if (self) {
            m_updating = false;
            ui::showToast(*m_options.toasts, m_options.t(QStringLiteral("desktopUpdate.failed"), {}));
        }
    }
}

} // namespace kelo::features
