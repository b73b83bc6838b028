#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kelo::i18n {
class I18n;
}
namespace kelo::ui {
class AlertDialogStore;
class ToastStore;
} // namespace kelo::ui

namespace kelo::messaging {
class WalletStore;
}

namespace kelo::me {

// What the Me tab and its settings screens need from the rest of the program. The composition root
// provides one instance to QML as the singleton `MeServices`; tests build their own.
class MeServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The signed-in account number ("" while signed out).
    Q_PROPERTY(QString accountNumber READ accountNumber NOTIFY accountChanged)

public:
    struct Options {
        const i18n::I18n *i18n = nullptr; // required
        ui::ToastStore *toasts = nullptr; // required
        ui::AlertDialogStore *alerts = nullptr; // required
        std::function<QString()> accountNumber; // required
        // Signs out, then removes what the user left on this machine.
        std::function<QCoro::Task<>()> signOut; // required
        // Deletes the account (throws on failure and changes nothing), then the same as signOut.
        std::function<QCoro::Task<>()> deleteAccount; // required
        std::function<void(const QString &address)> openUrl; // the system's handler; may throw
        std::function<void(const QString &text)> copyText; // the clipboard
        QString versionLabel; // "0.3.6 (150)"
        QString supportEmail;
        // The update check's entry on About; empty: the entry is not shown.
        std::function<void()> checkForUpdates;
        // The shells balance; null: shown as unknown.
        messaging::WalletStore *wallet = nullptr;
    };

    // Every object named in `options` must outlive the services.
    explicit MeServices(Options options, QObject *parent = nullptr);
    static MeServices *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    const Options &options() const { return m_options; }
    QString accountNumber() const;

signals:
    // The composition root emits this when the session changes.
    void accountChanged();

private:
    Options m_options;
};

// The actions of the Me tab, Account & security and About. QML makes one per screen:
//   MeController { services: MeServices }
class MeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::me::MeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY servicesChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY servicesChanged)
    // The shells balance as shown on the card: its digits, or "—" while unknown.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceChanged)
    // A deletion or sign-out is under way.
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    explicit MeController(QObject *parent = nullptr);

    MeServices *services() const { return m_services; }
    void setServices(MeServices *services);
    QString versionLabel() const;
    bool canCheckForUpdates() const;
    bool working() const { return m_working; }
    QString balanceText() const;
    // The card's text for a balance: "—" while unknown, else the number without trailing zeros.
    static QString formatBalance(std::optional<double> balance);

    // The Me tab was focused or the program became active again while it shows: refresh the
    // wallet (the store drops refreshes that follow each other closely).
    Q_INVOKABLE void refreshWallet();
    // "Contact us": a new e-mail to the support address.
    Q_INVOKABLE void contactUs();
    // "Sign out": asks first; "Sign out" signs out and clears this user's data from the machine.
    Q_INVOKABLE void requestSignOut();
    // "Account": copies the account number and says "Copied"; nothing without a number.
    Q_INVOKABLE void copyAccountNumber();
    // "Delete account": two questions, then the deletion; a failure is reported and changes nothing.
    Q_INVOKABLE void requestDeleteAccount();
    Q_INVOKABLE void checkForUpdates();

signals:
    void servicesChanged();
    void workingChanged();
    void balanceChanged();

private:
    QString t(const QString &key) const;
    void askAgainBeforeDeleting();
    void deleteAccount();
    void setWorking(bool working);

    QPointer<MeServices> m_services;
    QMetaObject::Connection m_walletConnection;
    bool m_working = false;
};

} // namespace kelo::me
