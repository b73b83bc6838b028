#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <optional>

namespace kelo::devserver {

class Clock;
class Database;
class ImService;

// Islands: pairing by invite code, membership, profiles inside an island, the agent's profile and each
// member's private chat with the agent.
class SpaceService final : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultMaxIslands = 3;
    static constexpr int MaxNicknameChars = 20;
    static inline const QString DefaultAgentName = QStringLiteral("Rova");

    SpaceService(
        Database &db, const Clock &clock, ImService &im, int maxIslands = DefaultMaxIslands, QObject *parent = nullptr);

    QJsonArray cards(const QString &userNo);
    QJsonObject createPairing(const QString &userNo, const QString &selfNickname,
        const std::optional<QString> &partnerNickname, const std::optional<QString> &avatarId);
    QJsonObject preview(const QString &inviteCode);
    QJsonObject join(const QString &userNo, const QString &inviteCode, const std::optional<QString> &nickname);
    void leave(const QString &userNo, const QString &spaceNo);
    void leaveAll(const QString &userNo);
    QJsonObject createDirectAi(const QString &userNo, const QString &spaceNo);
    void updateMyProfile(const QString &userNo, const QString &spaceNo, const std::optional<QString> &nickname,
        const std::optional<QString> &avatar);
    void updateAgentProfile(const QString &userNo, const QString &spaceNo, const std::optional<QString> &name,
        const std::optional<QString> &avatar);

    // The two members of a matched island (inviter first) with their nicknames and avatars.
    struct Member {
        QString userNo;
        QString nickname;
        QString avatarId;
    };
    QList<Member> members(const QString &spaceNo);
    QString agentName(const QString &spaceNo);
    QString inviteCode(const QString &spaceNo); // kept after matching, void from then on

signals:
    // An island became "MATCHED"; its group conversation holds both people and the agent.
    void islandMatched(const QString &spaceNo, const QString &groupConversationId);

private:
    void requireMembership(const QString &userNo, const QString &spaceNo);
    int islandCount(const QString &userNo);
    void checkIslandLimit(const QString &userNo);
    QJsonObject card(const QString &userNo, const QString &spaceNo);

    Database &m_db;
    const Clock &m_clock;
    int m_maxIslands;
    ImService &m_im;
};

// The other half of a preset avatar pair ("preset:3-1" <-> "preset:3-2"); empty for anything else.
QString partnerAvatarOf(const QString &avatarId);

} // namespace kelo::devserver
