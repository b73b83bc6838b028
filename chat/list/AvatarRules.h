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
    // Changes whenever a costume saved on this device changes; pass it to costumeEntry() and
    // costumeAvatar() so that bindings follow.
    Q_PROPERTY(int costumeRevision READ costumeRevision NOTIFY costumeRevisionChanged)

public:
    struct Options {
        IsCostumeValue isCostumeValue;
        QUrl costumeAvatarUrl;
        // The signed-in user's costume saved on this device for a role ("me" or "ai") of an island.
        std::function<std::optional<CostumeEntry>(const QString &spaceNo, const QString &target)> costumeEntry;
    };

    // No default: Qt 6.4 builds a default-constructible QML singleton itself and skips create().
    explicit AvatarRules(QObject *parent);
    AvatarRules(Options options, QObject *parent = nullptr);
    static AvatarRules *create(QQmlEngine *qmlEngine, QJSEngine *engine);

    QString presetAvatarPrefix() const;
    QUrl costumeAvatarUrl() const { return m_options.costumeAvatarUrl; }
    const IsCostumeValue &costumeTest() const { return m_options.isCostumeValue; }
    int costumeRevision() const { return m_costumeRevision; }
    // The saved costumes changed (the composition root connects the costume store here).
    void notifyCostumesChanged();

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
    // A picture address for any avatar value: the composed octopus ("image://octo/o/...") for a
    // costume value, else resolveAvatarSource().
    Q_INVOKABLE QString avatarPictureSource(const QString &value) const;

    // { mode: "costume" | "mascot" | "agentPicture" | "initial" | "plain", circle, value, source, initial }
    Q_INVOKABLE QVariantMap chatAvatarPlan(
        const QString &kind, const QString &name, const QString &source, const QVariant &avatar) const;
    // { mode: "composite" | "cover" | "mascot", self: {costume, value}, partner: {costume, value}, cover }
    // `selfCostumeEntry` is null or { v, base }.
    Q_INVOKABLE QVariantMap groupAvatarPlan(
        const QVariant &members, const QVariant &selfCostumeEntry, const QVariant &pendingPartnerAvatar) const;

    // This device's saved costume for the role: null or { v, base }.
    Q_INVOKABLE QVariant costumeEntry(const QString &spaceNo, const QString &target, int revision) const;
    // What to show for the role: the saved costume while the service has not caught up, else
    // `serverAvatar` (text or null). Text or null.
    Q_INVOKABLE QVariant costumeAvatar(
        const QString &spaceNo, const QString &target, const QVariant &serverAvatar, int revision) const;

    // Members as QML hands them over (a list of maps); anything unreadable is skipped.
    static QList<core::ImParticipantItem> membersFrom(const QVariant &members);

signals:
    void costumeRevisionChanged();

private:
    std::optional<CostumeEntry> entryFor(const QString &spaceNo, const QString &target) const;

    Options m_options;
    int m_costumeRevision = 0;
};

} // namespace kelo::chat
