/*
 * Implements the Me tab's actions. MeServices bundles the program pieces the tab uses and stops
 * the program if a required one is missing. MeController, one per screen, reaches them through a
 * QPointer, forwards wallet balance changes, and runs sign-out and account deletion behind
 * confirmation alerts. The working flag is the shared guard: it is set before a sign-out or
 * deletion coroutine starts and cleared when the coroutine ends, and those entry points return
 * early while it is set. Alert callbacks and coroutines hold the controller through QPointer and
 * stop touching it once it is gone.
 */
#include "features/me/MeController.h"

#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <QLocale>
#include <QUrl>

namespace kelo::me {

MeServices::MeServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // qFatal ends the program in every build type. The remaining fields are optional and are
    // checked where they are used.
    if (!m_options.i18n || !m_options.toasts || !m_options.alerts || !m_options.accountNumber || !m_options.signOut
        || !m_options.deleteAccount) {
        qFatal("MeServices needs the dictionaries, the toast, the alert, the account and the session actions");
    }
}

MeServices *MeServices::create(QQmlEngine *, QJSEngine *engine)
{
    return kelo::qmlSingletonFrom<MeServices>(engine);
}

QString MeServices::accountNumber() const
{
    return m_options.accountNumber();
}

MeController::MeController(QObject *parent)
    : QObject(parent)
{
}

void MeController::setServices(MeServices *services)
{
    if (m_services == services) {
        return;
    }
    // The old wallet connection is dropped whatever the new services are. A new one is made only
    // when they carry a wallet, and balanceChanged fires either way, so balanceText is re-read and
    // shows the dash when there is no wallet.
    m_services = services;
    disconnect(m_walletConnection);
    if (m_services && m_services->options().wallet) {
        m_walletConnection = connect(
            m_services->options().wallet, &messaging::WalletStore::balanceChanged, this, &MeController::balanceChanged);
    }
    emit servicesChanged();
    emit balanceChanged();
}

QString MeController::formatBalance(std::optional<double> balance)
{
    if (!balance) {
        return QStringLiteral("—");
    }
    // The C locale gives a dot separator and no digit grouping, whatever the user's locale.
    // FloatingPointShortest keeps only the digits needed to read the same double back, so 12.0
    // gives "12" and 2.50 gives "2.5".
    return QLocale::c().toString(*balance, 'f', QLocale::FloatingPointShortest);
}

QString MeController::balanceText() const
{
    const messaging::WalletStore *wallet = m_services ? m_services->options().wallet : nullptr;
    return formatBalance(wallet ? wallet->balance() : std::nullopt);
}

void MeController::refreshWallet()
{
    if (m_services && m_services->options().wallet) {
        m_services->options().wallet->startRefresh();
    }
}

QString MeController::versionLabel() const
{
    return m_services ? m_services->options().versionLabel : QString();
}

bool MeController::canCheckForUpdates() const
{
    return m_services && static_cast<bool>(m_services->options().checkForUpdates);
}

QString MeController::t(const QString &key) const
{
    // Without services every key translates to an empty string.
    return m_services ? m_services->options().i18n->t(key) : QString();
}

void MeController::setWorking(bool working)
{
    // Emits only on a real change, so setting false twice notifies QML once.
    if (m_working != working) {
        m_working = working;
        emit workingChanged();
    }
}

void MeController::contactUs()
{
    // Without a handler or a support address the action does nothing. Exceptions from the handler
    // are swallowed below, so a click never passes a failure on.
    if (!m_services || !m_services->options().openUrl || m_services->options().supportEmail.isEmpty()) {
        return;
    }
    try {
        m_services->options().openUrl(QStringLiteral("mailto:") + m_services->options().supportEmail);
    } catch (...) {
        // Not reported: the system has no mail handler, or refused.
    }
}

void MeController::requestSignOut()
{
    // Returning while working keeps a sign-out or deletion from starting on top of one already in
    // progress.
    if (!m_services || m_working) {
        return;
    }
    ui::AlertRequest request;
    request.title = t(QStringLiteral("me.signOutConfirm"));
    QPointer<MeController> self(this);
    request.buttons = {{t(QStringLiteral("common.cancel")), QStringLiteral("cancel"), {}},
        {t(QStringLiteral("me.signOut")), QStringLiteral("destructive"), [self] {
             // The button fires later, after the dialog is answered. By then the controller may be
             // gone, its services unset, or another operation started, so each is checked again.
             if (!self || !self->m_services || self->m_working) {
                 return;
             }
             self->setWorking(true);
             // A captureless lambda whose arguments are copied into the coroutine frame. The
             // button callback that builds it can be destroyed while signOut is suspended, and any
             // lambda captures would go with it.
             auto run = [](QPointer<MeController> controller, std::function<QCoro::Task<>()> signOut) -> QCoro::Task<> {
                 try {
                     // Any exception is dropped here, so the working flag is still reset
                     // afterwards.
                     co_await signOut();
                 } catch (...) {
                     // Signing out cannot be refused; what could not be removed was logged.
                 }
                 if (controller) {
                     controller->setWorking(false);
                 }
             };
             // The sign-out function is copied out of the options now, so the coroutine does not
             // read the services after it suspends.
             kelo::startDetached(run(self, self->m_services->options().signOut), [](std::exception_ptr) {});
         }}};
    m_services->options().alerts->show(std::move(request));
}

void MeController::copyAccountNumber()
{
    if (!m_services) {
        return;
    }
    const QString number = m_services->accountNumber();
    // Signed out means an empty number, which gives no copy and no toast.
    if (number.isEmpty()) {
        return;
    }
    if (m_services->options().copyText) {
        // When no copyText callback is set, the toast below is still shown.
        m_services->options().copyText(number);
    }
    m_services->options().toasts->show(t(QStringLiteral("me.copyLinkDone")));
}

void MeController::requestDeleteAccount()
{
    if (!m_services || m_working) {
        return;
    }
    ui::AlertRequest request;
    request.title = t(QStringLiteral("me.deleteAccountConfirm"));
    request.message = t(QStringLiteral("me.deleteAccountWarning"));
    QPointer<MeController> self(this);
    // The first confirmation only opens the second. Nothing is deleted until both are accepted.
    request.buttons = {{t(QStringLiteral("common.cancel")), QStringLiteral("cancel"), {}},
        {t(QStringLiteral("me.deleteAccount")), QStringLiteral("destructive"), [self] {
             if (self) {
                 self->askAgainBeforeDeleting();
             }
         }}};
    m_services->options().alerts->show(std::move(request));
}

void MeController::askAgainBeforeDeleting()
{
    // Checked again because the first dialog was answered later, when another operation may have
    // begun.
    if (!m_services || m_working) {
        return;
    }
    ui::AlertRequest request;
    request.title = t(QStringLiteral("me.deleteAccountConfirm2"));
    request.message = t(QStringLiteral("me.deleteAccountConfirm2Body"));
    QPointer<MeController> self(this);
    request.buttons = {{t(QStringLiteral("common.cancel")), QStringLiteral("cancel"), {}},
        {t(QStringLiteral("me.deleteAccountConfirm2Ok")), QStringLiteral("destructive"), [self] {
             if (self) {
                 self->deleteAccount();
             }
         }}};
    m_services->options().alerts->show(std::move(request));
}

void MeController::deleteAccount()
{
    if (!m_services || m_working) {
        return;
    }
    setWorking(true);
    // Everything the coroutine needs after it suspends is passed by value up front: the deletion
    // function, the alert store and both translated texts. A failure can therefore still be
    // reported after the controller is destroyed.
    auto run = [](QPointer<MeController> self, std::function<QCoro::Task<>()> deletion, ui::AlertDialogStore *alerts,
                   QString failed, QString ok) -> QCoro::Task<> {
        bool deleted = true;
        try {
            co_await deletion();
        } catch (...) {
            deleted = false;
        }
        // Only a failure is reported here. A successful deletion then signs out as part of the
        // deletion function itself.
        if (!deleted) {
            // Still signed in; nothing was removed.
            alerts->show(ui::AlertRequest {failed, {}, {{ok, {}, {}}}});
        }
        if (self) {
            self->setWorking(false);
        }
    };
    const auto &o = m_services->options();
    kelo::startDetached(run(this, o.deleteAccount, o.alerts, t(QStringLiteral("me.deleteAccountError")),
                            t(QStringLiteral("common.ok"))),
        [](std::exception_ptr) {});
}

void MeController::checkForUpdates()
{
    // The empty-callback case is the same one canCheckForUpdates reports as false.
    if (m_services && m_services->options().checkForUpdates) {
        m_services->options().checkForUpdates();
    }
}

} // namespace kelo::me
