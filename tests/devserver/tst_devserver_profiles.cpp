// Profile updates on an island: a field sent as null or left out keeps its value, so renaming
// oneself never wipes a costume and dressing the octopus never renames it; the partner sees the result.
#include "TestApi.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelo::devserver::test;

namespace {

const QJsonValue none = QJsonValue::Undefined;
const QString kCostume = QStringLiteral(R"({"type":"octo","body":"c05","hat":"h01"})");
const QString kOther = QStringLiteral(R"({"type":"octo","body":"c09"})");

// The name and avatar of the participant of `type` ("USER" of `personNo`, or "AI_AGENT") as the
// partner sees it in the group.
QPair<QString, QString> seen(
    TestApi &api, const Session &as, const QString &group, const QString &type, const QString &name)
{
    const QJsonArray people
        = api.call("GET", QStringLiteral("/api/im/conversations/%1/participants").arg(group), none, &as)
              .object()
              .value("participants")
              .toArray();
    for (const QJsonValue &p : people) {
        const QJsonObject o = p.toObject();
        if (o.value("participantType").toString() == type
            && (type == u"AI_AGENT" || o.value("displayName").toString() == name))
            return {o.value("displayName").toString(), o.value("avatar").toString()};
    }
    return {};
}

} // namespace

class TstDevServerProfiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nullMeansUnchanged_data()
    {
        QTest::addColumn<QString>("path"); // "me" or "agent"
        QTest::addColumn<QJsonObject>("update");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        QTest::newRow("rename myself, avatar null")
            << "me" << QJsonObject {{"nickname", "Annie"}, {"avatar", QJsonValue::Null}} << "Annie" << kCostume;
        QTest::newRow("rename myself, avatar left out")
            << "me" << QJsonObject {{"nickname", "Annie"}} << "Annie" << kCostume;
        QTest::newRow("dress myself, nickname null")
            << "me" << QJsonObject {{"nickname", QJsonValue::Null}, {"avatar", kOther}} << "Ann" << kOther;
        QTest::newRow("both null") << "me" << QJsonObject {{"nickname", QJsonValue::Null}, {"avatar", QJsonValue::Null}}
                                   << "Ann" << kCostume;
        QTest::newRow("dress the octopus, name null")
            << "agent" << QJsonObject {{"name", QJsonValue::Null}, {"avatar", kOther}} << "Rova" << kOther;
        QTest::newRow("rename the octopus, avatar null")
            << "agent" << QJsonObject {{"name", "Octo"}, {"avatar", QJsonValue::Null}} << "Octo" << kCostume;
    }
    void nullMeansUnchanged()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, update);
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        const QString url = "/api/spaces/" + spaceNo + "/" + path;
        const QJsonObject first = path == u"me" ? QJsonObject {{"nickname", "Ann"}, {"avatar", kCostume}}
                                                : QJsonObject {{"name", "Rova"}, {"avatar", kCostume}};
        QCOMPARE(api.call("PUT", url, first, &ann).code(), 0);
        QCOMPARE(api.call("PUT", url, update, &ann).code(), 0);
        const auto [shownName, shownAvatar]
            = seen(api, ben, group, path == u"me" ? QStringLiteral("USER") : QStringLiteral("AI_AGENT"), name);
        QCOMPARE(shownName, name);
        QCOMPARE(shownAvatar, avatar);
    }

    // Either member may dress the island's octopus; someone else may not, and it stays dressed.
    void onlyMembersDressTheOctopus()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session eve = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        const QString url = "/api/spaces/" + spaceNo + "/agent";
        QCOMPARE(api.call("PUT", url, QJsonObject {{"avatar", kCostume}}, &ben).code(), 0);
        QVERIFY(api.call("PUT", url, QJsonObject {{"avatar", kOther}}, &eve).code() != 0);
        QCOMPARE(seen(api, ann, group, "AI_AGENT", {}).second, kCostume);
        // An avatar longer than the service keeps is refused and changes nothing.
        QCOMPARE(api.call("PUT", url, QJsonObject {{"avatar", QString(600, 'x')}}, &ann).code(), 400);
        QCOMPARE(seen(api, ann, group, "AI_AGENT", {}).second, kCostume);
    }
};

QTEST_GUILESS_MAIN(TstDevServerProfiles)
#include "tst_devserver_profiles.moc"
