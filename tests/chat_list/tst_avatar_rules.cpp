// The avatar-key format, picture resolution, and what the chat-level avatars draw for each value.
#include "assets/AssetPaths.h"
#include "chat/list/AvatarKeys.h"
#include "chat/list/AvatarPlans.h"
#include "chat/list/AvatarRules.h"

#include <QTest>

using namespace kelo::chat;
using kelo::core::ImParticipantItem;

namespace {

// Builds a USER participant whose id is "u-" plus the avatar text. A null avatar is never
// assigned, so the field keeps its default and the member counts as having no avatar. This is
// different from an empty string, which is assigned.
ImParticipantItem user(const QString &avatar)
{
    ImParticipantItem m;
    m.participantId = QStringLiteral("u-") + avatar;
    m.participantType = QStringLiteral("USER");
    if (!avatar.isNull()) {
        m.avatar = avatar;
    }
    return m;
}

// Reuses user() so the id and avatar are set the same way, then changes only the type to AI_AGENT.
// The tables use this to check that the group rules skip agents.
ImParticipantItem agent(const QString &avatar)
{
    ImParticipantItem m = user(avatar);
    m.participantType = QStringLiteral("AI_AGENT");
    return m;
}

// Expected picture for one half of a pair, with side given as the key's digit 1 or 2. For example,
// "preset:10-2" is expected to resolve to half(10, 2).
QString half(int pair, int side)
{
    return kelo::assets::avatarSource(pair, side);
}

// The tables treat side 0 of avatarSource as the pair's cover picture.
QString cover(int pair)
{
    return kelo::assets::avatarSource(pair, 0);
}

// Stands in for the costume system: a JSON object text of type "octo".
bool fakeCostume(const QString &value)
{
    // No JSON is parsed: the value needs only a leading brace and a quoted "octo" somewhere. For
    // example, kCostume passes both checks, while kPhoto fails at its first character.
    return value.startsWith(QLatin1Char('{')) && value.contains(QLatin1String("\"octo\""));
}

// Matches fakeCostume, so it is drawable only in calls that pass a costume predicate. Without one
// it must fall back like any other unresolvable text.
const QString kCostume = QStringLiteral(R"({"type":"octo","body":"c01"})");
const QString kPhoto = QStringLiteral("https://img.example.com/a.png");
// Plain http alongside kPhoto's https shows that both schemes pass through resolution unchanged.
const QString kPhoto2 = QStringLiteral("http://img.example.com/b.jpg");

} // namespace

// Each "_data" slot fills a table whose rows QTest runs through the slot of the same name without
// the suffix.
class TestAvatarRules : public QObject {
    Q_OBJECT

private slots:
    void parseAvatarKey_data()
    {
        // A parsed key carries the group id as text and the side as a letter. The trailing digit 1
        // becomes A and 2 becomes B.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("side");
        QTest::newRow("preset:10-2") << "preset:10-2" << true << "10"
                                     << "B";
        // The "preset:" prefix is optional when parsing.
        QTest::newRow("3-1 without prefix") << "3-1" << true << "3"
                                            << "A";
        // The group id keeps its leading zero as "01" rather than being turned into a number. This
        // is why zero-padded ids later fail to find a pair.
        QTest::newRow("leading zero parses") << "preset:01-1" << true << "01"
                                             << "A";
        QTest::newRow("preset:11 has no side") << "preset:11" << false << ""
                                               << "";
        QTest::newRow("preset:3-3 bad side") << "preset:3-3" << false << ""
                                             << "";
        // Group ids of three digits are rejected, as are sides other than 1 and 2.
        QTest::newRow("preset:123-1 three digits") << "preset:123-1" << false << ""
                                                   << "";
        QTest::newRow("preset:3-1x trailing text") << "preset:3-1x" << false << ""
                                                   << "";
        // A trailing newline fails, so the whole string must match, not just a prefix of it.
        QTest::newRow("trailing newline") << "preset:3-1\n"
                                          << false << ""
                                          << "";
        QTest::newRow("prefix twice") << "preset:preset:3-1" << false << ""
                                      << "";
        QTest::newRow("upper-case prefix") << "PRESET:3-1" << false << ""
                                           << "";
        // Only ASCII digits count as a group id.
        QTest::newRow("non-ASCII digit") << QStringLiteral("preset:\u0663-1") << false << ""
                                         << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        // The prefix alone does not make a key: agent variant names are not pair keys.
        QTest::newRow("agent variant") << "preset:octopus-pink" << false << ""
                                       << "";
    }
    void parseAvatarKey()
    {
        QFETCH(QString, value);
        QFETCH(bool, parses);
        QFETCH(QString, groupId);
        QFETCH(QString, side);
        // Qualified because the slot's own name parseAvatarKey would otherwise hide the free
        // function inside this member.
        const auto parsed = kelo::chat::parseAvatarKey(value);
        QCOMPARE(parsed.has_value(), parses);
        if (parses) {
            // The parsed struct is compared only when parsing is expected to succeed; failing rows
            // check only that no value came back.
            QCOMPARE(*parsed, (ParsedAvatarKey {groupId, side}));
        }
    }

    void avatarKeyRoundTrip_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("key");
        // avatarKey always writes the prefix and maps side A to 1 and B to 2. Parsing the result
        // must give back the same group and side.
        QTest::newRow("A is 1") << "7"
                                << "A"
                                << "preset:7-1";
        QTest::newRow("B is 2") << "10"
                                << "B"
                                << "preset:10-2";
    }
    void avatarKeyRoundTrip()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, side);
        QFETCH(QString, key);
        QCOMPARE(avatarKey(groupId, side), key);
        const auto parsed = kelo::chat::parseAvatarKey(key);
        QVERIFY(parsed);
        QCOMPARE(*parsed, (ParsedAvatarKey {groupId, side}));
    }

    // The partner key flips the side digit and always carries the prefix, even when the input had
    // none. For example, "4-1" gives "preset:4-2".
    void partnerAvatarKey_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("partner"); // null: nothing
        QTest::newRow("4-1 pairs with preset:4-2") << "4-1"
                                                   << "preset:4-2";
        QTest::newRow("preset:10-2 pairs with preset:10-1") << "preset:10-2"
                                                            << "preset:10-1";
        // Pairing does not check that the pair has pictures, so unknown group 42 still gets a
        // partner key.
        QTest::newRow("unknown pair still pairs") << "preset:42-1"
                                                  << "preset:42-2";
        QTest::newRow("unparsable") << "preset:3-3" << QString();
        QTest::newRow("picture") << kPhoto << QString();
    }
    void partnerAvatarKey()
    {
        QFETCH(QString, value);
        QFETCH(QString, partner);
        const auto key = kelo::chat::partnerAvatarKey(value);
        // A null expected string stands for "no partner". It is tested with isNull, so an empty
        // string here would wrongly demand a value.
        QCOMPARE(key.has_value(), !partner.isNull());
        if (key) {
            QCOMPARE(*key, partner);
        }
    }

    // QCOMPARE treats null and empty QString as equal, so rows expecting QString() only require an
    // empty result.
    void resolveAvatarSource_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("source");
        QTest::newRow("preset:10-2") << "preset:10-2" << half(10, 2);
        QTest::newRow("3-1 without prefix") << "3-1" << half(3, 1);
        // The key parses, but pair 11 has no pictures, so nothing is drawn.
        QTest::newRow("preset:11-1 parses but has no picture") << "preset:11-1" << QString();
        // "01" does not find pair 1, because group ids are compared as text.
        QTest::newRow("leading zero has no picture") << "preset:01-1" << QString();
        QTest::newRow("group 0") << "preset:0-1" << QString();
        // Remote addresses are returned as given.
        QTest::newRow("https address") << kPhoto << kPhoto;
        QTest::newRow("http address") << kPhoto2 << kPhoto2;
        // The scheme is accepted case-insensitively, and the original text is returned unchanged.
        QTest::newRow("upper-case scheme") << "HTTPS://img.example.com/a.png"
                                           << "HTTPS://img.example.com/a.png";
        // An address without a host is rejected. So are file, qrc and javascript addresses: only
        // http and https with a host resolve.
        QTest::newRow("no host") << "https:///a.png" << QString();
        QTest::newRow("file address") << "file:///etc/passwd" << QString();
        QTest::newRow("qrc address") << "qrc:/kelo/assets/avatars/1.svg" << QString();
        QTest::newRow("javascript") << "javascript:alert(1)" << QString();
        QTest::newRow("agent variant") << "octopus-pink" << QString();
        // Resolution does not draw costumes, so a costume value gives no source here.
        QTest::newRow("costume value") << kCostume << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void resolveAvatarSource()
    {
        QFETCH(QString, value);
        QFETCH(QString, source);
        QCOMPARE(kelo::chat::resolveAvatarSource(value), source);
    }

    // Walks every entry of AVATAR_PAIRS and requires the cover and both halves to be non-empty.
    // Each must also exist as a file at its resource path.
    void halvesAndCoversExist()
    {
        // Every pair's pictures are carried with the program.
        for (const AvatarPair &pair : AVATAR_PAIRS) {
            for (const QString &picture : {pair.cover(), pair.a(), pair.b()}) {
                QVERIFY2(!picture.isEmpty(), qPrintable(QString(pair.id)));
                QVERIFY2(QFile::exists(kelo::assets::resourcePath(picture)), qPrintable(picture));
            }
        }
        QCOMPARE(pairOf(QStringLiteral("7"))->cover(), cover(7));
        // pairOf returns a pointer that is null for an unknown id. It is also null for a
        // zero-padded id such as "07", even though pair 7 exists.
        QCOMPARE(pairOf(QStringLiteral("11")), nullptr);
        QCOMPARE(pairOf(QStringLiteral("07")), nullptr);
        QCOMPARE(coverSource(QStringLiteral("10")), cover(10));
        // coverSource gives an empty string when the pair is unknown.
        QCOMPARE(coverSource(QStringLiteral("0")), QString());
    }

    // The colours accepted here are pink, brown and yellow, with or without the prefix. Green,
    // extra characters and a capitalised "Octopus" all give no variant.
    void agentMascotVariant_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("variant"); // null: none
        QTest::newRow("octopus-pink") << "octopus-pink"
                                      << "pink";
        QTest::newRow("with prefix") << "preset:octopus-brown"
                                     << "brown";
        QTest::newRow("yellow") << "octopus-yellow"
                                << "yellow";
        QTest::newRow("unknown colour") << "octopus-green" << QString();
        QTest::newRow("suffix") << "octopus-pink2" << QString();
        QTest::newRow("capitalised") << "Octopus-pink" << QString();
        QTest::newRow("preset key") << "preset:3-1" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void agentMascotVariant()
    {
        QFETCH(QString, value);
        QFETCH(QString, variant);
        const auto got = kelo::chat::agentMascotVariant(value);
        QCOMPARE(got.has_value(), !variant.isNull());
        if (got) {
            QCOMPARE(*got, variant);
        }
    }

    // Looks at users in order and skips agents and avatars that do not parse as pair keys. The
    // first parsable key decides the cover.
    void coverForMembers_data()
    {
        QTest::addColumn<QList<ImParticipantItem>>("members");
        QTest::addColumn<QString>("cover");
        QTest::newRow("both halves of pair 7 (A, B)") << QList {user("preset:7-1"), user("preset:7-2")} << cover(7);
        QTest::newRow("both halves of pair 7 (B, A)") << QList {user("7-2"), user("preset:7-1")} << cover(7);
        // kPhoto does not parse and is skipped, so "preset:2-1" decides before "5-1" is reached,
        // giving cover(2).
        QTest::newRow("first parsable user wins") << QList {user(kPhoto), user("preset:2-1"), user("5-1")} << cover(2);
        QTest::newRow("agents are skipped") << QList {agent("preset:4-1"), user("preset:6-2")} << cover(6);
        // Once the first parsable key names a pair without pictures, the result is empty. Later
        // users are not tried, even when their pair exists.
        QTest::newRow("first parsable pair missing: later not tried")
            << QList {user("preset:42-1"), user("preset:3-1")} << QString();
        QTest::newRow("leading zero pair is missing") << QList {user("preset:07-1")} << QString();
        QTest::newRow("nothing parses") << QList {user(kPhoto), user(QString())} << QString();
        QTest::newRow("no members") << QList<ImParticipantItem> {} << QString();
    }
    void coverForMembers()
    {
        QFETCH(QList<ImParticipantItem>, members);
        QFETCH(QString, cover);
        QCOMPARE(kelo::chat::coverForMembers(members), cover);
    }

    // The pending column is an avatar offered for a partner who has not joined, and null means
    // none. Composite draws the two users' halves, Cover draws one pair picture, and Mascot is the
    // fallback.
    void groupAvatarPlan_data()
    {
        using Mode = GroupAvatarPlan::Mode;
        QTest::addColumn<QList<ImParticipantItem>>("members");
        QTest::addColumn<QString>("pending"); // null: none
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("cover");

        // Both users hold preset keys, so one cover is drawn. The agent plays no part.
        QTest::newRow("two halves of pair 7 show the cover")
            << QList {user("preset:7-2"), user("preset:7-1"), agent("octopus-pink")} << QString() << int(Mode::Cover)
            << ""
            << "" << cover(7);
        // Presets from different pairs still give a single cover, taken from the first user's
        // pair.
        QTest::newRow("halves of different pairs: the first user's cover")
            << QList {user("preset:2-1"), user("preset:9-2")} << QString() << int(Mode::Cover) << ""
            << "" << cover(2);
        // A remote picture among the users makes the plan composite. Self is the first user and
        // partner is the second, and row 265 shows that this order is kept either way round.
        QTest::newRow("remote picture and preset half: composite")
            << QList {user(kPhoto), user("preset:7-1")} << QString() << int(Mode::Composite) << kPhoto << half(7, 1)
            << "";
        QTest::newRow("preset half and remote picture: composite")
            << QList {user("preset:7-2"), user(kPhoto2)} << QString() << int(Mode::Composite) << half(7, 2) << kPhoto2
            << "";
        // One user plus a pending remote picture is enough for a composite, with the pending
        // picture as partner.
        QTest::newRow("one user, pending partner picture: composite")
            << QList {user("3-1"), agent("octopus-pink")} << kPhoto << int(Mode::Composite) << half(3, 1) << kPhoto
            << "";
        // A joined partner with an avatar takes priority, and the pending value is ignored.
        QTest::newRow("joined partner wins over the pending avatar")
            << QList {user(kPhoto), user(kPhoto2)} << "preset:1-1" << int(Mode::Composite) << kPhoto << kPhoto2 << "";
        // The second user has no avatar, so the pending preset fills the partner half and resolves
        // to half(1, 2).
        QTest::newRow("partner without avatar uses the pending one")
            << QList {user(kPhoto), user(QString())} << "preset:1-2" << int(Mode::Composite) << kPhoto << half(1, 2)
            << "";
        // The user's own key names pair 42, which has no pictures. So self cannot be drawn, the
        // cover is empty and the plan falls back to the mascot.
        QTest::newRow("one user, pending picture, own avatar unresolvable: cover of nothing, mascot")
            << QList {user("preset:42-1")} << kPhoto << int(Mode::Mascot) << ""
            << ""
            << "";
        QTest::newRow("one user, pending picture, own avatar odd text: mascot")
            << QList {user("hello")} << kPhoto << int(Mode::Mascot) << ""
            << ""
            << "";
        QTest::newRow("one user, no partner: own pair's cover")
            << QList {user("preset:5-1")} << QString() << int(Mode::Cover) << ""
            << "" << cover(5);
        // Neither side is a remote picture, so a pending preset does not make a composite, and the
        // user's own pair cover is shown.
        QTest::newRow("preset halves and pending preset: no composite, cover")
            << QList {user("preset:3-1")} << "preset:3-2" << int(Mode::Cover) << ""
            << "" << cover(3);
        // Without a costume predicate the first user's costume is unresolvable text. There is no
        // cover to fall back on, so the mascot is drawn even though the partner has a photo.
        QTest::newRow("costume without the costume system falls back")
            << QList {user(kCostume), user(kPhoto)} << QString() << int(Mode::Mascot) << ""
            << ""
            << "";
        QTest::newRow("no members") << QList<ImParticipantItem> {} << QString() << int(Mode::Mascot) << ""
                                    << ""
                                    << "";
    }
    void groupAvatarPlan()
    {
        QFETCH(QList<ImParticipantItem>, members);
        QFETCH(QString, pending);
        QFETCH(int, mode);
        QFETCH(QString, self);
        QFETCH(QString, partner);
        QFETCH(QString, cover);
        // A null table string becomes nullopt; an empty string would be passed as a real pending
        // value.
        const std::optional<QString> pendingValue = pending.isNull() ? std::nullopt : std::optional(pending);
        // nullopt means no costume was saved on this device. The empty predicate means the costume
        // system is absent.
        const GroupAvatarPlan plan = kelo::chat::groupAvatarPlan(members, std::nullopt, pendingValue, {});
        QCOMPARE(int(plan.mode), mode);
        // Halves are compared only in composite mode. The cover is compared in every mode and is
        // expected to be empty outside Cover.
        if (plan.mode == GroupAvatarPlan::Mode::Composite) {
            // The boolean in AvatarHalf marks a costume half; it is true in
            // groupAvatarWithCostumes.
            QCOMPARE(plan.self, (AvatarHalf {false, self}));
            QCOMPARE(plan.partner, (AvatarHalf {false, partner}));
        }
        QCOMPARE(plan.cover, cover);
    }

    // With the predicate present, the costume makes the first user drawable, so a composite is
    // chosen. Here the costume is self and the second user's preset is partner.
    void groupAvatarWithCostumes()
    {
        // With the costume system present a costume counts as drawable in its half.
        const GroupAvatarPlan plan = kelo::chat::groupAvatarPlan(
            {user(kCostume), user("preset:7-1")}, std::nullopt, std::nullopt, fakeCostume);
        QCOMPARE(int(plan.mode), int(GroupAvatarPlan::Mode::Composite));
        QCOMPARE(plan.self, (AvatarHalf {true, kCostume}));
        QCOMPARE(plan.partner, (AvatarHalf {false, half(7, 1)}));

        // A costume saved on this device wins over the server's old avatar.
        const GroupAvatarPlan local = kelo::chat::groupAvatarPlan({user("preset:7-1"), user("preset:7-2")},
            CostumeEntry {kCostume, QStringLiteral("preset:7-1")}, std::nullopt, fakeCostume);
        QCOMPARE(int(local.mode), int(GroupAvatarPlan::Mode::Composite));
        QCOMPARE(local.self, (AvatarHalf {true, kCostume}));
        QCOMPARE(local.partner, (AvatarHalf {false, half(7, 2)}));
    }

    // Rows are: a local entry with value v and base, and the server's avatar. The server wins when
    // there is no entry or when it shows something new (X). The local value wins when the server
    // is absent or still equals the base.
    void resolveCostumeAvatar_data()
    {
        QTest::addColumn<QString>("v"); // null: no entry
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no entry: server") << QString() << QString() << "S"
                                          << "S";
        QTest::newRow("no entry, no server: nothing") << QString() << QString() << QString() << QString();
        QTest::newRow("no server: local") << "V"
                                          << "B" << QString() << "V";
        QTest::newRow("server caught up") << "V"
                                          << "B"
                                          << "V"
                                          << "V";
        QTest::newRow("server still shows the old one") << "V"
                                                        << "B"
                                                        << "B"
                                                        << "V";
        QTest::newRow("changed elsewhere") << "V"
                                           << "B"
                                           << "X"
                                           << "X";
    }
    void resolveCostumeAvatar()
    {
        QFETCH(QString, v);
        QFETCH(QString, base);
        QFETCH(QString, server);
        QFETCH(QString, shown);
        const std::optional<CostumeEntry> entry = v.isNull()
            ? std::nullopt
            : std::optional(CostumeEntry {v, base.isNull() ? std::nullopt : std::optional(base)});
        const auto got
            = kelo::chat::resolveCostumeAvatar(entry, server.isNull() ? std::nullopt : std::optional(server));
        // value_or turns "no result" into a null string, so it compares equal to the null expected
        // value in the first rows.
        QCOMPARE(got.value_or(QString()), shown);
    }

    // The kind "ai" never gets a circle in these rows, while "user" always does. The initial
    // column is the letter drawn in Initial mode.
    void chatAvatarPlan_data()
    {
        using Mode = ChatAvatarPlan::Mode;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("costumes"); // the costume system is present
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("initial");

        // The variant colour becomes the plan's value; the name is not used for agents.
        QTest::newRow("ai, variant") << "ai"
                                     << "Rova"
                                     << ""
                                     << "preset:octopus-yellow" << false << int(Mode::Mascot) << false << "yellow"
                                     << "";
        QTest::newRow("ai, picture") << "ai"
                                     << "Rova"
                                     << "" << kPhoto << false << int(Mode::AgentPicture) << false << kPhoto << "";
        // For an agent a preset key is neither a picture nor a variant. It falls back to the pink
        // mascot, the same as an empty avatar.
        QTest::newRow("ai, preset key is not a picture for the agent")
            << "ai"
            << ""
            << ""
            << "preset:3-1" << false << int(Mode::Mascot) << false << "pink"
            << "";
        QTest::newRow("ai, nothing") << "ai"
                                     << ""
                                     << ""
                                     << "" << false << int(Mode::Mascot) << false << "pink"
                                     << "";
        QTest::newRow("ai, costume, system present")
            << "ai"
            << ""
            << "" << kCostume << true << int(Mode::Costume) << false << kCostume << "";
        // The costume mode needs the predicate. Without it the costume text falls back to the pink
        // mascot.
        QTest::newRow("ai, costume, no system: pink mascot")
            << "ai"
            << ""
            << "" << kCostume << false << int(Mode::Mascot) << false << "pink"
            << "";
        QTest::newRow("user, costume: circle")
            << "user"
            << "amy"
            << "" << kCostume << true << int(Mode::Costume) << true << kCostume << "";
        // The initial is the upper-cased first letter of the trimmed name: "  amy" gives "A".
        QTest::newRow("user, initial of trimmed name") << "user"
                                                       << "  amy"
                                                       << ""
                                                       << "" << false << int(Mode::Initial) << true << ""
                                                       << "A";
        QTest::newRow("user, source and name") << "user"
                                               << "bo" << kPhoto << "" << false << int(Mode::Initial) << true << ""
                                               << "B";
        // A source with no name still gives Initial mode, with an empty initial letter.
        QTest::newRow("user, source, no name") << "user"
                                               << "" << kPhoto << "" << false << int(Mode::Initial) << true << ""
                                               << "";
        // The name is blank, there is no source, and an agent variant means nothing for a user, so
        // only a plain circle remains.
        QTest::newRow("user, nothing: plain circle") << "user"
                                                     << "   "
                                                     << ""
                                                     << "octopus-pink" << false << int(Mode::Plain) << true << ""
                                                     << "";
    }
    void chatAvatarPlan()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QString, avatar);
        QFETCH(bool, costumes);
        QFETCH(int, mode);
        QFETCH(bool, circle);
        QFETCH(QString, value);
        QFETCH(QString, initial);
        const ChatAvatarPlan plan
            = kelo::chat::chatAvatarPlan(kind, name, source, avatar, costumes ? IsCostumeValue(fakeCostume) : nullptr);
        QCOMPARE(int(plan.mode), mode);
        QCOMPARE(plan.circle, circle);
        QCOMPARE(plan.value, value);
        QCOMPARE(plan.initial, initial);
        // The plan carries the source only in Initial mode; in every other mode it must be empty.
        QCOMPARE(plan.source, plan.mode == ChatAvatarPlan::Mode::Initial ? source : QString());
    }

    // AvatarRules gives QML the same rules with variant maps, null QVariants for absent values and
    // lower-case mode names.
    void qmlFacingForms()
    {
        // What QML hands over: lists of maps with nulls, and null for absent values.
        AvatarRules rules(nullptr);
        const QVariantList members {
            QVariantMap {{"participantType", "USER"}, {"avatar", "preset:7-1"}},
            QVariantMap {{"participantType", "USER"}, {"avatar", QVariant()}},
            QVariantMap {{"participantType", "AI_AGENT"}, {"avatar", "octopus-pink"}},
        };
        // The second user's null avatar counts as no avatar, so the pending photo fills the
        // partner half.
        QVariantMap plan = rules.groupAvatarPlan(members, QVariant(), QString(kPhoto));
        QCOMPARE(plan.value("mode").toString(), QStringLiteral("composite"));
        QCOMPARE(plan.value("self").toMap().value("value").toString(), half(7, 1));
        QCOMPARE(plan.value("partner").toMap().value("value").toString(), kPhoto);

        // Without a pending value, only the first user has a key, so pair 7's cover is drawn.
        plan = rules.groupAvatarPlan(members, QVariant(), QVariant());
        QCOMPARE(plan.value("mode").toString(), QStringLiteral("cover"));
        QCOMPARE(plan.value("cover").toString(), cover(7));

        QCOMPARE(rules.chatAvatarPlan("ai", "", "", QVariant()).value("mode").toString(), QStringLiteral("mascot"));
        // A failed parse comes back as a null QVariant; a successful one comes back as a map with
        // "side".
        QVERIFY(AvatarRules::parseAvatarKey("preset:3-3").isNull());
        QCOMPARE(AvatarRules::parseAvatarKey("3-1").toMap().value("side").toString(), QStringLiteral("A"));
        QVERIFY(AvatarRules::agentMascotVariant("octopus-green").isNull());
        // Rules built without options have no costume predicate, so even kCostume is not a
        // costume.
        QVERIFY(!rules.isCostumeValue(kCostume));

        // Options carry the costume predicate and a QML URL. With them, costume values are
        // recognised and drawn in costume mode.
        AvatarRules withCostumes(AvatarRules::Options {fakeCostume, QUrl(QStringLiteral("qrc:/x/OctoAvatar.qml"))});
        QVERIFY(withCostumes.isCostumeValue(kCostume));
        QCOMPARE(
            withCostumes.chatAvatarPlan("user", "a", "", kCostume).value("mode").toString(), QStringLiteral("costume"));
    }
};

QTEST_GUILESS_MAIN(TestAvatarRules)
#include "tst_avatar_rules.moc"
