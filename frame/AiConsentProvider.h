#pragma once

#include "core/LocalStorage.h"

#include <QObject>
#include <QQmlEngine>
#include <optional>

namespace kelo::frame {

QString aiConsentStorageKey(const std::optional<QString> &userNo);
bool hasGrantedAiConsent(const core::LocalStorage &storage, const std::optional<QString> &userNo);
bool persistGrantedAiConsent(core::LocalStorage &storage, const std::optional<QString> &userNo);

// The AI consent gate: per user, switched on by the launch configuration. The dialog shows while the
// gate is on, the user has not agreed and the dialog was asked for; declining leaves it up. Exposed
// to QML as the singleton `AiConsentProvider`.
class AiConsentProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool dialogShown READ dialogShown NOTIFY changed)

public:
    explicit AiConsentProvider(core::LocalStorage &storage, QObject *parent = nullptr);
    static AiConsentProvider *create(QQmlEngine *qml, QJSEngine *js);

    // "checking", "granted" or "required".
    QString state() const { return m_state; }
    bool dialogShown() const;

    // The signed-in user number, empty when nobody is signed in.
    void setUserNo(const QString &userNo);
    // useAiConsentEnabled.
    void setEnabled(bool enabled);

    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline() { } // the dialog stays until the user agrees

signals:
    void changed();

private:
    void setState(const QString &state);
    void askIfNeeded();

    core::LocalStorage &m_storage;
    std::optional<std::optional<QString>> m_user; // unset until the first user is known
    bool m_enabled = false;
    bool m_visible = false;
    QString m_state = QStringLiteral("checking");
};

} // namespace kelo::frame
