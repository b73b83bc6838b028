#pragma once

#include "chat/list/AvatarPlans.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::chat {

// The avatar rules for QML (singleton `AvatarRules` of Kelo.ChatList).
//
// The composition root may provide an instance (provideQmlSingleton) that knows costume values:
// a predicate and the URL of a QML component with `value` and `width` properties that draws the
// dressed octopus. Without one, costume values are unreadable text and fall back.
class AvatarRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString presetAvatarPrefix READ presetAvatarPrefix CONSTANT)
    Q_PROPERTY(QUrl costumeAvatarUrl READ costumeAvatarUrl CONSTANT)

public:
    struct Options {
        IsCostumeValue isCostumeValue;
        QUrl costumeAvatarUrl;
    };

    explicit AvatarRules(QObject *parent = nullptr);
    AvatarRules(Options options, QObject *parent = nullptr);
    static AvatarRules *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    QString presetAvatarPrefix() const;
    QUrl costumeAvatarUrl() const { return m_options.costumeAvatarUrl; }
    const IsCostumeValue &costumeTest() const { return m_options.isCostumeValue; }

    Q_INVOKABLE static QString avatarKey(const QString &groupId, const QString &side);
    // {groupId, side} or null
    Q_INVOKABLE static QVariant parseAvatarKey(const QString &value);
    // text or null
    Q_INVOKABLE static QVariant partnerAvatarKey(const QString &value);
    // {id, cover, a, b} or null
    Q_INVOKABLE static QVariant pairOf(const QString &id);
    Q_INVOKABLE static QString coverSource(const QString &groupId);
    // `members`: a list of { participantType, avatar, ... }
    Q_INVOKABLE static QString coverForMembers(const QVariant &members);
    Q_INVOKABLE static QString resolveAvatarSource(const QString &value);
    // "pink", "brown", "yellow" or null
    Q_INVOKABLE static QVariant agentMascotVariant(const QString &value);
    Q_INVOKABLE bool isCostumeValue(const QString &value) const;

    // { mode: "costume" | "mascot" | "agentPicture" | "initial" | "plain", circle, value, source, initial }
    Q_INVOKABLE QVariantMap chatAvatarPlan(
        const QString &kind, const QString &name, const QString &source, const QVariant &avatar) const;
    // { mode: "composite" | "cover" | "mascot", self: {costume, value}, partner: {costume, value}, cover }
    // `selfCostumeEntry` is null or { v, base }.
    Q_INVOKABLE QVariantMap groupAvatarPlan(
        const QVariant &members, const QVariant &selfCostumeEntry, const QVariant &pendingPartnerAvatar) const;

    // Members as QML hands them over (a list of maps); anything unreadable is skipped.
    static QList<core::ImParticipantItem> membersFrom(const QVariant &members);

private:
    Options m_options;
};

} // namespace kelo::chat
