// The whole application against a devserver: dressing the island's octopus in the costume editor and
// seeing it in the conversation list and the private chat's header; renaming the island from the
// group settings and seeing the new name in the list and on the partner's side. Controls are pressed
// through their accessibility interfaces, as a screen reader would. Screenshots of the editor (every
// slot), the settings screens and the edit sheet go to screenshots/e2e.
#include "app/AppServices.h"
#include "assets/CostumeCatalog.h"
#include "chat/costume/CostumeCodec.h"
#include "core/i18n/I18n.h"
#include "core/spaces/IslandApi.h"
#include "frame/Router.h"
#include "tests/chat_session/ChatTestSupport.h"
#include "tests/e2e/AppHarness.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TestMain.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace kelo;

namespace {

constexpr int kNetwork = e2e::AppHarness::kNetworkTimeoutMs;

// Presses a control the way assistive technology does: it must have a name and offer the press action.
QString pressAccessibly(QQuickItem *item)
{
    if (item == nullptr)
        return QStringLiteral("no such item");
    if (!item->isEnabled())
        return QStringLiteral("%1 is disabled").arg(item->objectName());
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(item);
    if (control == nullptr || control->actionInterface() == nullptr)
        return QStringLiteral("%1 offers no accessible actions").arg(item->objectName());
    if (control->text(QAccessible::Name).trimmed().isEmpty())
        return QStringLiteral("%1 has no accessible name").arg(item->objectName());
    if (!control->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return QStringLiteral("%1 cannot be pressed").arg(item->objectName());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return {};
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *control = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return control ? control->text(QAccessible::Name) : QString();
}

// The avatar plan the chat-level avatar inside `holder` draws ({ mode, value, ... }).
QVariantMap avatarPlanIn(QQuickItem *holder)
{
    if (holder == nullptr)
        return {};
    for (QQuickItem *child : holder->childItems()) {
        if (child->property("plan").isValid() && child->property("kind").isValid())
            return child->property("plan").toMap();
        const QVariantMap nested = avatarPlanIn(child);
        if (!nested.isEmpty())
            return nested;
    }
    return {};
}

} // namespace

class TstE2eCostume : public QObject {
    Q_OBJECT

    testing::DevServerProcess m_server {
        {true, 200, QStringLiteral("246810"), {}, {QStringLiteral("--test-clock-control")}}};
    chat_test::User m_jun;
    chat_test::User m_mika; // the app's user, signed in beside the app for what the test does itself
    QString m_group;
    QString m_direct;
    QString m_spaceNo;
    std::unique_ptr<e2e::AppHarness> m_app;

    // The island as the partner's client reads it.
    core::GroupSummary islandForPartner()
    {
        const auto groups = kelo::waitFor(spaces::callKeloSpacesAsGroups(*m_jun.http));
        return groups.isEmpty() ? core::GroupSummary {} : groups.first();
    }
    QString agentAvatarForPartner()
    {
        const auto island = islandForPartner();
        for (const core::ImParticipantItem &m : island.members.value_or(QList<core::ImParticipantItem> {})) {
            if (m.participantType == u"AI_AGENT")
                return m.avatar.value_or(QString());
        }
        return {};
    }

    QString openGroupSettings()
    {
        e2e::AppHarness &app = *m_app;
        app.services().router().resetStackToList(QStringLiteral("/"));
        QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        if (QString error = pressAccessibly(groupRow); !error.isEmpty())
            return QStringLiteral("the island's row: ") + error;
        if (QString error = pressAccessibly(app.waitVisible(QStringLiteral("chatSettings"), kNetwork));
            !error.isEmpty()) {
            qWarning().noquote() << app.dumpTree();
            return QStringLiteral("the chat's settings button: ") + error;
        }
        if (app.waitVisible(QStringLiteral("membersCard"), kNetwork) == nullptr) {
            qWarning().noquote() << app.dumpTree();
            return QStringLiteral("the group settings did not open");
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        e2e::prepareTestProgram();
        QAccessible::setActive(true);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_jun = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(1));
        m_group = chat_test::conversationsOf(m_jun).group;
        QVERIFY(!m_group.isEmpty());
        m_spaceNo = islandForPartner().spaceNo.value_or(QString());
        QVERIFY(!m_spaceNo.isEmpty());

        // A number gets one code per 30 s: sign the test's own client in first, then move the
        // service's clock past that pause for the app's sign-in.
        m_mika = chat_test::signIn(m_server, m_server.demoPhoneNumbers().at(0));
        QVERIFY(m_server.advanceClock(31 * 1000));

        m_app = std::make_unique<e2e::AppHarness>();
        QCOMPARE(m_app->start(m_server.baseUrl(), m_server.wsUrl()), QString());
        QCOMPARE(m_app->signIn(m_server.demoPhoneNumbers().at(0), m_server.otp()), QString());
    }
    void init() { e2e::failOnQmlWarnings(); }
    void cleanupTestCase() { m_app.reset(); }

    void dressTheOctopus()
    {
        e2e::AppHarness &app = *m_app;
        QCOMPARE(openGroupSettings(), QString());
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-settings")).isEmpty());

        // The octopus cell opens the editor for the agent once the island is known.
        QQuickItem *agentCell = app.visible(QStringLiteral("agentCell"));
        QVERIFY(agentCell != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(agentCell->isEnabled(), kNetwork);
        QCOMPARE(pressAccessibly(agentCell), QString());
        QTRY_VERIFY_WITH_TIMEOUT(app.services().router().currentPath() == u"/costume", 5000);
        QVERIFY2(app.waitVisible(QStringLiteral("costumeSave"), 5000) != nullptr, qPrintable(app.dumpTree()));

        // Start from a preset, then dress slot by slot; a screenshot of every slot's grid.
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("preset-captain"))), QString());
        for (const auto &slot : assets::COSTUME_SLOTS) {
            const QString key = QString(slot.key);
            QCOMPARE(pressAccessibly(app.visible(QStringLiteral("slotTab-") + key)), QString());
            QVERIFY(
                app.waitVisible(QStringLiteral("part-") + QLatin1Char(slot.prefix) + QStringLiteral("01")) != nullptr);
            QCOMPARE(app.visible(QStringLiteral("part-none")) != nullptr, slot.optional);
            QVERIFY(!app.saveScreenshot(QStringLiteral("costume-") + key).isEmpty());
        }
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("slotTab-hat"))), QString());
        QQuickItem *hat = app.waitVisible(QStringLiteral("part-h05"));
        QVERIFY(accessibleName(hat).contains(QStringLiteral("05")));
        QCOMPARE(pressAccessibly(hat), QString());
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("slotTab-pet"))), QString());
        QCOMPARE(pressAccessibly(app.waitVisible(QStringLiteral("part-none"))), QString()); // the captain's pet off
        chat::Costume expected = chat::presetCostume(assets::COSTUME_PRESETS[7]);
        expected.setPart("hat", QStringLiteral("h05"));
        expected.setPart("pet", QString());
        const QString value = chat::encodeCostume(expected);
        QVERIFY(!app.saveScreenshot(QStringLiteral("costume-dressed")).isEmpty());

        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("costumeSave"))), QString());
        // Saved with the service (the partner sees it), back on the settings screen.
        QTRY_COMPARE_WITH_TIMEOUT(agentAvatarForPartner(), value, kNetwork);
        QTRY_VERIFY_WITH_TIMEOUT(app.services().router().currentPath().startsWith(u"/group/"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(
            avatarPlanIn(app.waitVisible(QStringLiteral("agentCell"))).value("value").toString(), value, 5000);

        // The list's private row shows the dressed octopus.
        app.services().router().resetStackToList(QStringLiteral("/"));
        QQuickItem *privateRow = app.waitVisible(QStringLiteral("privateRow"), kNetwork);
        QVERIFY(privateRow != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(avatarPlanIn(privateRow).value("mode").toString(), QStringLiteral("costume"), 5000);
        QCOMPARE(avatarPlanIn(privateRow).value("value").toString(), value);
        QVERIFY(!app.saveScreenshot(QStringLiteral("costume-in-list")).isEmpty());

        // And so does the private chat's header.
        QCOMPARE(pressAccessibly(privateRow), QString());
        QQuickItem *header = app.waitVisible(QStringLiteral("chatHeaderAgentAvatar"), kNetwork);
        QVERIFY2(header != nullptr, qPrintable(app.dumpTree()));
        QTRY_COMPARE_WITH_TIMEOUT(header->property("plan").toMap().value("value").toString(), value, 5000);
        QVERIFY(!app.saveScreenshot(QStringLiteral("costume-in-chat-header")).isEmpty());

        // The private chat's settings show the same octopus.
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("chatSettings"))), QString());
        QQuickItem *dmAgent = app.waitVisible(QStringLiteral("dmAgentCell"), kNetwork);
        QVERIFY2(dmAgent != nullptr, qPrintable(app.dumpTree()));
        QCOMPARE(avatarPlanIn(dmAgent).value("value").toString(), value);
        QVERIFY(!app.saveScreenshot(QStringLiteral("dm-settings")).isEmpty());
    }

    void renameTheIsland()
    {
        e2e::AppHarness &app = *m_app;
        QCOMPARE(openGroupSettings(), QString());
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("groupNameRow"))), QString());
        QQuickItem *save = app.waitVisible(QStringLiteral("fieldSheetSave"), 5000);
        QVERIFY2(save != nullptr, qPrintable(app.dumpTree()));
        QVERIFY(!save->isEnabled()); // nothing changed yet
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-name-sheet")).isEmpty());

        // Select what is there and type a name one character too long.
        QQuickItem *field = app.visible(QStringLiteral("nameEditInput"));
        QVERIFY(field != nullptr);
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        app.typeText(QStringLiteral("Tide Pool Hideaway 21"));
        QQuickItem *error = app.waitVisible(QStringLiteral("fieldSheetError"));
        QVERIFY(error != nullptr);
        QCOMPARE(error->property("text").toString(),
            app.services().i18n().t(QStringLiteral("group.nameTooLong"), {{QStringLiteral("count"), 20}}));
        QVERIFY(!save->isEnabled());
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-name-sheet-too-long")).isEmpty());

        app.pressKey(Qt::Key_Backspace);
        app.pressKey(Qt::Key_Backspace);
        app.pressKey(Qt::Key_Backspace);
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(pressAccessibly(save), QString());
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("fieldSheetSave")) == nullptr, kNetwork);

        // The settings row, the list and the partner's side show the new name.
        const QString name = QStringLiteral("Tide Pool Hideaway");
        QTRY_COMPARE_WITH_TIMEOUT(
            app.visible(QStringLiteral("groupNameRow"))->property("value").toString(), name, kNetwork);
        QVERIFY(!app.saveScreenshot(QStringLiteral("group-settings-renamed")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(islandForPartner().displayName, name, kNetwork);
        app.services().router().resetStackToList(QStringLiteral("/"));
        QQuickItem *groupRow = app.waitVisible(QStringLiteral("groupRow"), kNetwork);
        QTRY_COMPARE_WITH_TIMEOUT(groupRow->property("title").toString(), name, kNetwork);
    }

    // A new nickname keeps the user's costume (the rename sends the avatar as null).
    void renameMyselfKeepsMyCostume()
    {
        e2e::AppHarness &app = *m_app;
        const QString myCostume = chat::encodeCostume(chat::presetCostume(assets::COSTUME_PRESETS[0]));
        spaces::ProfileInput dressed {std::nullopt, myCostume};
        kelo::waitFor(spaces::callKeloUpdateMyProfile(*m_mika.http, m_spaceNo, dressed));

        QCOMPARE(openGroupSettings(), QString());
        QCOMPARE(pressAccessibly(app.visible(QStringLiteral("nicknameRow"))), QString());
        QQuickItem *save = app.waitVisible(QStringLiteral("fieldSheetSave"), 5000);
        QVERIFY(save != nullptr);
        QVERIFY(QMetaObject::invokeMethod(app.visible(QStringLiteral("nameEditInput")), "selectAll"));
        app.typeText(QStringLiteral("Mimi"));
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(!app.saveScreenshot(QStringLiteral("nickname-sheet")).isEmpty());
        QCOMPARE(pressAccessibly(save), QString());
        QTRY_COMPARE_WITH_TIMEOUT(
            app.visible(QStringLiteral("nicknameRow"))->property("value").toString(), QStringLiteral("Mimi"), kNetwork);
        const auto island = islandForPartner();
        bool found = false;
        for (const core::ImParticipantItem &m : island.members.value_or(QList<core::ImParticipantItem> {})) {
            if (m.displayName == QStringLiteral("Mimi")) {
                found = true;
                QCOMPARE(m.avatar.value_or(QString()), myCostume);
            }
        }
        QVERIFY(found);
    }
};

KELO_TEST_MAIN(TstE2eCostume)
#include "tst_e2e_costume.moc"
