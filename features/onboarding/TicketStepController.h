#pragma once

#include "features/onboarding/InviteWizardController.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariantList>

namespace kelo::onboarding {

// The boarding ticket step: issue the ticket (the service creates a pending island with its invite
// code), resume a pending island, wait for the partner by polling the pair status and hand over to
// the new island exactly once, regenerate (cancel the pending island), copy and share the code, or
// go into the island's group chat first. The names, the avatar pair and the ticket live in the
// wizard; this object holds what belongs to the step alone.
class TicketStepController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::onboarding::InviteWizardController *wizard READ wizard WRITE setWizard NOTIFY wizardChanged)
    Q_PROPERTY(bool issued READ issued NOTIFY changed)
    Q_PROPERTY(bool issuing READ issuing NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)
    Q_PROPERTY(bool canIssue READ canIssue NOTIFY changed)
    Q_PROPERTY(bool selfTooLong READ selfTooLong NOTIFY changed)
    Q_PROPERTY(bool partnerTooLong READ partnerTooLong NOTIFY changed)
    Q_PROPERTY(QString selfDisplay READ selfDisplay NOTIFY changed)
    Q_PROPERTY(QString partnerDisplay READ partnerDisplay NOTIFY changed)
    Q_PROPERTY(QString islandName READ islandName NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString selfAvatarKey READ selfAvatarKey NOTIFY changed)
    Q_PROPERTY(QString partnerAvatarKey READ partnerAvatarKey NOTIFY changed)
    Q_PROPERTY(QString selfAvatarSource READ selfAvatarSource NOTIFY changed)
    Q_PROPERTY(QString partnerAvatarSource READ partnerAvatarSource NOTIFY changed)
    // The avatar pairs to pick from: [{id, cover, a, b}] with picture addresses.
    Q_PROPERTY(QVariantList pairs READ pairs CONSTANT)

public:
    explicit TicketStepController(QObject *parent = nullptr);
    ~TicketStepController() override;

    InviteWizardController *wizard() const { return m_wizard; }
    void setWizard(InviteWizardController *wizard);

    bool issued() const;
    bool issuing() const { return m_issuing; }
    bool copied() const { return m_copied; }
    bool polling() const { return m_pollTimer.isActive(); }
    bool canIssue() const;
    bool selfTooLong() const;
    bool partnerTooLong() const;
    QString selfDisplay() const;
    QString partnerDisplay() const;
    QString islandName() const;
    QString dateText() const;
    QString code() const;
    QString selfAvatarKey() const;
    QString partnerAvatarKey() const;
    QString selfAvatarSource() const;
    QString partnerAvatarSource() const;
    static QVariantList pairs();

    // The step is shown: resumes a pending island when the wizard was opened at the ticket, and
    // starts waiting when a ticket is already there.
    Q_INVOKABLE void start();
    Q_INVOKABLE void issue();
    // Asks for confirmation, then cancels the pending island and returns to a blank form.
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void share();
    Q_INVOKABLE void goChat();
    Q_INVOKABLE void selectPair(const QString &groupId);
    Q_INVOKABLE void claimSide(const QString &slot);
    // A name field lost focus ("self" or "partner").
    Q_INVOKABLE void fieldLeft(const QString &field);
    // One poll of the pair status (the timer calls it; tests call it by hand).
    Q_INVOKABLE void pollOnce();

signals:
    void wizardChanged();
    void changed();
    // A fresh ticket was issued: play the issue animation.
    void issuedFresh();
    // A resumed ticket: jump every ticket visual to its issued state.
    void issuedInstantly();
    // Back to the blank form after a regeneration or when the island went away.
    void resetToBlank();
    // The pair or the claimed half changed: the avatars pop.
    void avatarsPop();
    // The issue started: the form scrolls to the top.
    void scrollToTop();

private:
    OnboardingServices *services() const;
    void resume();
    void cancelConfirmed();
    void complete(const QString &conversationId);
    void reset();
    void startPolling();
    void stopPolling();
    void setIssuing(bool issuing);

    QPointer<InviteWizardController> m_wizard;
    bool m_issuing = false;
    bool m_copied = false;
    bool m_resumeTried = false;
    bool m_completed = false;
    bool m_skipNextPop = true;
    bool m_pollInFlight = false;
    bool m_cancelling = false;
    quint64 m_ticketGeneration = 0;
    QTimer m_pollTimer;
    QTimer m_copiedTimer;
};

} // namespace kelo::onboarding
