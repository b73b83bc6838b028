#pragma once

#include "features/onboarding/OnboardingServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace kelo::onboarding {

// The claim screen after a join: the avatar the inviter chose for the joiner, the name they gave
// (editable, at most KELO_NICKNAME_MAX characters), and the way into the island's group chat.
// Route values (the first when repeated): `g` group conversation, `avatarId`, `inviter`, `a`
// spaceNo, `nick`.
class ClaimController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::onboarding::OnboardingServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QVariantMap params READ params WRITE setParams NOTIFY paramsChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY nicknameChanged)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY paramsChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY nicknameChanged)
    Q_PROPERTY(bool canEnter READ canEnter NOTIFY changed)
    Q_PROPERTY(bool entering READ entering NOTIFY changed)

public:
    explicit ClaimController(QObject *parent = nullptr);

    OnboardingServices *services() const { return m_services; }
    void setServices(OnboardingServices *services);
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params);
    QString nickname() const { return m_nickname; }
    // Cut to KELO_NICKNAME_MAX characters.
    void setNickname(const QString &nickname);
    QString avatarSource() const;
    QString pillText() const;
    bool canEnter() const;
    bool entering() const { return m_entering; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void enter();

signals:
    void servicesChanged();
    void paramsChanged();
    void nicknameChanged();
    void changed();

private:
    QString param(const char *name) const;

    QPointer<OnboardingServices> m_services;
    QVariantMap m_params;
    QString m_nickname;
    bool m_started = false;
    bool m_typedTracked = false;
    bool m_entering = false;
};

} // namespace kelo::onboarding
