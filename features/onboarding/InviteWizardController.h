#pragma once

#include "features/onboarding/OnboardingServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <optional>

namespace kelo::onboarding {

// The issued boarding ticket: the pending island and its invite code.
struct Ticket {
    QString spaceNo;
    QString inviteCode;
    QString establishedAt; // an ISO date-time, or "" when unknown
    std::optional<QString> conversationId;

    bool operator==(const Ticket &) const = default;
};

// The invite wizard: its steps (the value intro, then the boarding ticket), the state the steps
// share (both names, the avatar pair and which half is the inviter's, the ticket), the slide
// direction and the progress bar. One per wizard screen; nothing is stored on the device.
class InviteWizardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::onboarding::OnboardingServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The route's `step` query; only "ticket" starts at the ticket (and resumes a pending island).
    Q_PROPERTY(QString initialStep READ initialStep WRITE setInitialStep NOTIFY stepChanged)
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(int direction READ direction NOTIFY stepChanged)
    Q_PROPERTY(bool resumeExisting READ resumeExisting NOTIFY stepChanged)
    Q_PROPERTY(QString selfName READ selfName WRITE setSelfName NOTIFY stateChanged)
    Q_PROPERTY(QString partnerName READ partnerName WRITE setPartnerName NOTIFY stateChanged)
    Q_PROPERTY(QString avatarGroupId READ avatarGroupId WRITE setAvatarGroupId NOTIFY stateChanged)
    Q_PROPERTY(QString mineSlot READ mineSlot WRITE setMineSlot NOTIFY stateChanged)
    // null, or {spaceNo, inviteCode, establishedAt, conversationId}
    Q_PROPERTY(QVariant ticket READ ticketForQml NOTIFY stateChanged)
    Q_PROPERTY(bool hasTicket READ hasTicket NOTIFY stateChanged)
    Q_PROPERTY(bool canNext READ canNext NOTIFY stateChanged)
    Q_PROPERTY(int litCount READ litCount NOTIFY litChanged)
    Q_PROPERTY(bool backHidden READ backHidden NOTIFY stateChanged)
    Q_PROPERTY(QString gradient READ gradient NOTIFY stepChanged)

public:
    explicit InviteWizardController(QObject *parent = nullptr);

    OnboardingServices *services() const { return m_services; }
    void setServices(OnboardingServices *services);
    QString initialStep() const { return m_initialStep; }
    void setInitialStep(const QString &step);

    QString step() const { return m_step; }
    int stepIndex() const;
    int direction() const { return m_direction; }
    bool resumeExisting() const { return m_initialStep == QLatin1String("ticket"); }

    QString selfName() const { return m_selfName; }
    void setSelfName(const QString &name);
    QString partnerName() const { return m_partnerName; }
    void setPartnerName(const QString &name);
    QString avatarGroupId() const { return m_avatarGroupId; }
    void setAvatarGroupId(const QString &id);
    QString mineSlot() const { return m_mineSlot; }
    void setMineSlot(const QString &slot);
    const std::optional<Ticket> &ticket() const { return m_ticket; }
    void setTicket(std::optional<Ticket> ticket);
    bool hasTicket() const { return m_ticket.has_value(); }

    bool canNext() const;
    int litCount() const;
    bool allLit() const { return m_allLit; }
    bool backHidden() const;
    QString gradient() const;

    // The wizard is shown: tracks the first step's display.
    Q_INVOKABLE void start();
    Q_INVOKABLE void next();
    // From the first step, leaves the wizard; from a later one, the step before.
    Q_INVOKABLE void back();
    // The ticket step issued a ticket: "instant" lights every segment now (a resumed ticket),
    // anything else after the lit delay. A newer call replaces a pending one.
    Q_INVOKABLE void issueVisual(const QString &kind);

signals:
    void servicesChanged();
    void stepChanged();
    void stateChanged();
    void litChanged();

private:
    QVariant ticketForQml() const;
    void show(const QString &step, int direction);
    void setAllLit(bool lit);

    QPointer<OnboardingServices> m_services;
    QString m_initialStep;
    QString m_step = QStringLiteral("value_intro");
    int m_direction = 1;
    QString m_selfName;
    QString m_partnerName;
    QString m_avatarGroupId = QStringLiteral("1");
    QString m_mineSlot = QStringLiteral("A");
    std::optional<Ticket> m_ticket;
    bool m_allLit = false;
    QTimer m_litTimer;
    qint64 m_shownAt = 0;
};

} // namespace kelo::onboarding
