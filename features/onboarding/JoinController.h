#pragma once

#include "features/onboarding/OnboardingServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace kelo::onboarding {

// The join screen: the four-cell invite code, typed, pasted or carried in by the route; the preview
// of the inviter; the join with its errors; then the claim screen.
//
// A code that comes with the route from the app's own navigation is joined at once. A code from a
// link opened outside the app (the route parameter `external`, set by the router) is only put in
// the cells with the inviter's preview: joining someone's island takes the person's own press.
class JoinController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::onboarding::OnboardingServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The route's values: `code` (the first when repeated) and `external`.
    Q_PROPERTY(QVariantMap params READ params WRITE setParams NOTIFY paramsChanged)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    // "idle", "joining" or "error"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool pasted READ pasted NOTIFY changed)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY changed)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY changed)
    // The one line under the cells: "limit", "error", "pasted" or "hint".
    Q_PROPERTY(QString noteKind READ noteKind NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    // A link from outside waits here for the person's confirmation.
    Q_PROPERTY(bool awaitingConfirmation READ awaitingConfirmation NOTIFY changed)
    // The inviter's name from the preview ("" until known or when the preview failed).
    Q_PROPERTY(QString inviterName READ inviterName NOTIFY changed)
    Q_PROPERTY(QString inviterAvatarId READ inviterAvatarId NOTIFY changed)
    Q_PROPERTY(QString inviterAvatarSource READ inviterAvatarSource NOTIFY changed)

public:
    explicit JoinController(QObject *parent = nullptr);

    OnboardingServices *services() const { return m_services; }
    void setServices(OnboardingServices *services);
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params);

    QString code() const { return m_code; }
    QString phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    bool pasted() const { return m_pasted; }
    bool atLimit() const;
    bool canJoin() const;
    QString noteKind() const;
    QString noteText() const;
    bool awaitingConfirmation() const { return m_awaitingConfirmation; }
    QString inviterName() const { return m_inviterName; }
    QString inviterAvatarId() const { return m_inviterAvatarId; }
    QString inviterAvatarSource() const;

    // The screen is shown: tracks its display and takes the route's code.
    Q_INVOKABLE void start();
    // The cells were edited (typed or pasted text); a fourth typed character joins at once.
    Q_INVOKABLE void edit(const QString &text);
    // The "Join" button.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();

    // Joins with the cells' code; `method` is "auto" or "manual".
    void join(const QString &method);

signals:
    void servicesChanged();
    void paramsChanged();
    void changed();
    // The field should take focus (nothing was prefilled).
    void focusRequested();

private:
    QString routeCode() const;
    bool external() const;
    void handleRouteCode();
    void loadPreview(const QString &code);
    void setPhase(const QString &phase, const QString &errorText = {});

    QPointer<OnboardingServices> m_services;
    QVariantMap m_params;
    QString m_code;
    QString m_phase = QStringLiteral("idle");
    QString m_errorText;
    bool m_pasted = false;
    bool m_inFlight = false;
    bool m_started = false;
    bool m_awaitingConfirmation = false;
    QString m_lastRouteCode;
    QString m_inviterName;
    QString m_inviterAvatarId;
    QString m_previewCode;
};

} // namespace kelo::onboarding
