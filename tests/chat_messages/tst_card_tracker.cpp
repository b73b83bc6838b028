// The first-meet card: which entries act, and the analytics of showing and pressing it.
#include "chat/messages/CardTracker.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/AnalyticsSink.h"

#include <QJsonDocument>
#include <QTest>

using namespace kelo::chat;

namespace {

// An invalid JSON literal, or one that is not an object, gives an empty QJsonObject.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Stands in for the router's card-link rule: "/ok..." links open "/app/ok...", nothing else does.
std::optional<QString> fakeNewPage(const QString &link)
{
    // For example "/ok?x=1" becomes "/app/ok?x=1", while "/me/delete-account" gives nullopt.
    if (link.startsWith(QLatin1String("/ok"))) {
        return QStringLiteral("/app") + link;
    }
    return std::nullopt;
}

} // namespace

// Checks which card entries resolve to an action, through both the free function
// resolveCardItemAction and the variant-based CardTracker::resolveItemAction, and the show and
// press events the tracker sends to analytics.
class TestCardTracker : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an entry's JSON with the expected action type and target. Going by the rows,
    // newPage needs a link the router rule accepts, showImage needs an http or https address with
    // a host, trimmed of surrounding spaces, and say needs non-empty text; an unknown type, a
    // missing payload or a missing action gives nothing.
    void entryActions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("type"); // empty: the entry is dimmed
        QTest::addColumn<QString>("target");
        QTest::newRow("link the router allows opens its in-app address")
            << R"({"id":"a","title":"t","action":{"type":"newPage","payload":{"link":"/ok?x=1"}}})"
            << "newPage"
            << "/app/ok?x=1";
        QTest::newRow("link the router refuses is dimmed")
            << R"({"id":"a","title":"t","action":{"type":"newPage","payload":{"link":"/me/delete-account"}}})"
            << ""
            << "";
        // The spaces around the picture address are gone from the target.
        QTest::newRow("show a picture")
            << R"({"id":"a","title":"t","action":{"type":"showImage","payload":{"imageUrl":" https://x/p.png "}}})"
            << "showImage"
            << "https://x/p.png";
        QTest::newRow("a picture on this computer is dimmed")
            << R"({"id":"a","title":"t","action":{"type":"showImage","payload":{"imageUrl":"file:///etc/p.png"}}})"
            << ""
            << "";
        QTest::newRow("a picture from the resources is dimmed")
            << R"({"id":"a","title":"t","action":{"type":"showImage","payload":{"imageUrl":"qrc:/p.png"}}})"
            << ""
            << "";
        QTest::newRow("a picture address without a host is dimmed")
            << R"({"id":"a","title":"t","action":{"type":"showImage","payload":{"imageUrl":"https:///p.png"}}})"
            << ""
            << "";
        QTest::newRow("say a text") << R"({"id":"a","title":"t","action":{"type":"say","payload":{"text":"hi"}}})"
                                    << "say"
                                    << "hi";
        QTest::newRow("unknown action") << R"({"id":"a","title":"t","action":{"type":"dance","payload":{}}})"
                                        << ""
                                        << "";
        QTest::newRow("say without text") << R"({"id":"a","title":"t","action":{"type":"say","payload":{"text":""}}})"
                                          << ""
                                          << "";
        QTest::newRow("no payload") << R"({"id":"a","title":"t","action":{"type":"say"}})"
                                    << ""
                                    << "";
        QTest::newRow("no action") << R"({"id":"a","title":"t"})"
                                   << ""
                                   << "";
    }
    // Each row is checked along both paths: the JSON-object path must give nullopt or the expected
    // type and target, and the variant path must give a null QVariant or a map with the same
    // "type" and "target" values.
    void entryActions()
    {
        QFETCH(QString, item);
        QFETCH(QString, type);
        QFETCH(QString, target);
        const std::optional<ResolvedCardAction> action
            = resolveCardItemAction(object(item.toUtf8().constData()), fakeNewPage);
        // No Analytics is passed here; resolving an action uses only the router rule.
        const CardTracker tracker(nullptr, fakeNewPage);
        if (type.isEmpty()) {
            QVERIFY(!action.has_value());
            QVERIFY(tracker.resolveItemAction(QJsonDocument::fromJson(item.toUtf8()).toVariant()).isNull());
            return;
        }
        QVERIFY(action.has_value());
        QCOMPARE(action->type, type);
        QCOMPARE(action->target, target);
        const QVariantMap forQml
            = tracker.resolveItemAction(QJsonDocument::fromJson(item.toUtf8()).toVariant()).toMap();
        QCOMPARE(forQml.value(QStringLiteral("type")).toString(), type);
        QCOMPARE(forQml.value(QStringLiteral("target")).toString(), target);
    }

    // With an empty router function, the same "/ok" link that fakeNewPage accepts resolves to
    // nothing.
    void withoutTheRouterRuleNoPageOpens()
    {
        const QJsonObject item
            = object(R"({"id":"a","title":"t","action":{"type":"newPage","payload":{"link":"/ok"}}})");
        QVERIFY(!resolveCardItemAction(item, {}).has_value());
        QVERIFY(resolveCardItemAction(item, fakeNewPage).has_value());
    }

    // instanceIdFor uses the card's instanceId only when it is a non-empty string; an empty
    // string, a missing key or a number all fall back to the message id.
    void instanceIdFallsBackToTheMessage()
    {
        QCOMPARE(CardTracker::instanceIdFor(QVariantMap {{"instanceId", "card-1"}}, "m1"), QStringLiteral("card-1"));
        QCOMPARE(CardTracker::instanceIdFor(QVariantMap {{"instanceId", ""}}, "m1"), QStringLiteral("m1"));
        QCOMPARE(CardTracker::instanceIdFor(QVariantMap {}, "m1"), QStringLiteral("m1"));
        QCOMPARE(CardTracker::instanceIdFor(QVariantMap {{"instanceId", 7}}, "m1"), QStringLiteral("m1"));
    }

    // noteShown returns true the first time an instance id is seen and false on a repeat, and only
    // first sightings reach the sink: three calls record two show events, each with the instance,
    // conversation and entry count.
    void showRecordedOncePerInstance()
    {
        auto sink = std::make_shared<kelo::core::RecordingSink>();
        kelo::core::Analytics analytics(sink);
        CardTracker tracker(&analytics, fakeNewPage);
        QVERIFY(tracker.noteShown(QStringLiteral("card-1"), QStringLiteral("c1"), 3));
        QVERIFY(!tracker.noteShown(QStringLiteral("card-1"), QStringLiteral("c1"), 3)); // scrolled back into view
        QVERIFY(tracker.noteShown(QStringLiteral("card-2"), QStringLiteral("c1"), 0));
        // The test expects the recorded events in the order of the noteShown calls, card-1 first.
        const QList<QJsonObject> shown = sink->propsOf(QStringLiteral("chat_first_meet_card_show"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].value("card_instance_id").toString(), QStringLiteral("card-1"));
        QCOMPARE(shown[0].value("conversation_id").toString(), QStringLiteral("c1"));
        QCOMPARE(shown[0].value("entry_count").toInt(), 3);
        QCOMPARE(shown[1].value("card_instance_id").toString(), QStringLiteral("card-2"));
    }

    // One notePress call records one entry_click event carrying the instance id, conversation id,
    // entry id and action type as given.
    void pressRecorded()
    {
        auto sink = std::make_shared<kelo::core::RecordingSink>();
        kelo::core::Analytics analytics(sink);
        CardTracker tracker(&analytics, fakeNewPage);
        tracker.notePress(
            QStringLiteral("card-1"), QStringLiteral("c1"), QStringLiteral("entry-2"), QStringLiteral("say"));
        const QList<QJsonObject> clicks = sink->propsOf(QStringLiteral("chat_first_meet_card_entry_click"));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0].value("card_instance_id").toString(), QStringLiteral("card-1"));
        QCOMPARE(clicks[0].value("conversation_id").toString(), QStringLiteral("c1"));
        QCOMPARE(clicks[0].value("entry_id").toString(), QStringLiteral("entry-2"));
        QCOMPARE(clicks[0].value("action_type").toString(), QStringLiteral("say"));
    }

    // With no Analytics and no router rule the tracker still tells first sightings from repeats,
    // and notePress returns without recording anything.
    void withoutAnalyticsNothingBreaks()
    {
        CardTracker tracker(nullptr, {});
        QVERIFY(tracker.noteShown(QStringLiteral("card-1"), QStringLiteral("c1"), 1));
        QVERIFY(!tracker.noteShown(QStringLiteral("card-1"), QStringLiteral("c1"), 1));
        tracker.notePress(QStringLiteral("card-1"), QStringLiteral("c1"), QStringLiteral("e"), QStringLiteral("say"));
    }
};

// QTEST_GUILESS_MAIN gives the tests a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestCardTracker)
#include "tst_card_tracker.moc"
