// The costume editor: where it starts, the dressing actions, and the save (with the service first,
// then this device; a failed save changes nothing).
#include "chat/costume/CostumeCodec.h"
#include "chat/costume/CostumeLocalStore.h"
#include "core/LocalStorage.h"
#include "features/costume/CostumeEditorController.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo;
using namespace kelo::chat;
using namespace kelo::features;
using namespace kelo::messaging;

namespace {

// The avatar the group loader gives the agent; tests wait until the store shows it, then check
// that a save records it as the base the saved costume was made over.
const QString kServerAvatar = QStringLiteral(R"({"type":"octo","body":"c02"})");
// A costume with a body and all four optional slots filled; dressing expects worn() to hold 4
// items for it, so the body is not counted as worn.
const QString kBeret
    = QStringLiteral(R"({"type":"octo","body":"c06","expression":"w07","glasses":"e02","hat":"h15","pet":"p02"})");

// Throws as soon as it runs; awaiting it in saveAvatar makes the save task end with an exception,
// which the editor reports through saveFailed. The co_return after the throw is what makes this a
// coroutine.
QCoro::Task<> fail()
{
    throw std::runtime_error("service says no");
    co_return;
}

// Members are built in declaration order, so storage, session, groupCount, conversations and local
// all exist before services calls options(), which takes the addresses of local and conversations.
// Each test makes its own Fixture, so storage starts empty in a new temporary folder.
struct Fixture {
    QTemporaryDir dir;
    core::LocalStorage storage {dir.filePath(QStringLiteral("storage.json"))};
    ManualSessionSource session;
    // The loader returns one group, S1 with conversation G1, holding the user p1 and the agent a1
    // whose avatar is kServerAvatar; storeAgentAvatar reads that avatar back through
    // storeAvatarFor with target "ai".
    GroupCountStore groupCount {[]() -> QCoro::Task<GroupList> {
                                    core::GroupSummary g;
                                    g.spaceNo = QStringLiteral("S1");
                                    g.conversationId = QStringLiteral("G1");
                                    core::ImParticipantItem me;
                                    me.participantId = QStringLiteral("p1");
                                    me.participantType = QStringLiteral("USER");
                                    core::ImParticipantItem agent;
                                    agent.participantId = QStringLiteral("a1");
                                    agent.participantType = QStringLiteral("AI_AGENT");
                                    agent.avatar = kServerAvatar;
                                    g.members = QList<core::ImParticipantItem> {me, agent};
                                    co_return GroupList {g};
                                },
        session};
    ConversationsStore conversations {groupCount, session};
    // The local store reads the user from the session and, for a space and target, the avatar the
    // conversations store currently shows.
    CostumeLocalStore local {{storage, [this] { return session.userNo(); },
        [this](const QString &space, const QString &target) {
            return storeAvatarFor(conversations.groups(), space, target);
        }}};
    // failSave decides whether the service save throws; asked records each call as "space target
    // value", so tests can check what was sent, or that nothing was.
    bool failSave = false;
    QStringList asked;
    CostumeEditorServices services {options()};

    Fixture()
    {
        // Signing in before startLoad lets the conversations store load the groups; the load
        // finishes later, so tests that need the agent's avatar wait with QTRY_COMPARE.
        session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("U1"), QStringLiteral("t"));
        conversations.startLoad();
    }

    CostumeEditorServices::Options options()
    {
        CostumeEditorServices::Options o;
        // The request is recorded before the failure check, so a failing save still shows up in
        // asked.
        o.saveAvatar = [this](QString space, QString target, QString value) -> QCoro::Task<> {
            asked << space + " " + target + " " + value;
            if (failSave)
                co_await fail();
        };
        o.local = &local;
        o.conversations = &conversations;
        return o;
    }

    // An editor as QML makes one: properties first, then completion.
    std::unique_ptr<CostumeEditorController> editor(
        const QString &space, const QString &initial = {}, const QString &target = QStringLiteral("ai"))
    {
        // The editor's starting value is chosen at completion, from the initial value, this
        // device's saved costume, the remembered start or a preset, so every setter must run
        // before componentComplete.
        auto e = std::make_unique<CostumeEditorController>();
        e->classBegin();
        e->setServices(&services);
        e->setSpaceNo(space);
        e->setTarget(target);
        e->setInitial(initial);
        e->componentComplete();
        return e;
    }

    // Empty until the groups have loaded, so tests poll it before saving.
    QString storeAgentAvatar() const { return storeAvatarFor(conversations.groups(), "S1", "ai").value_or(QString()); }
};

// Compares encoded strings, so a match depends on value being in the same key order that
// encodeCostume produces.
bool isPreset(const QString &value)
{
    for (const auto &preset : assets::COSTUME_PRESETS) {
        if (encodeCostume(presetCostume(preset)) == value)
            return true;
    }
    return false;
}

} // namespace

class TestCostumeEditorController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsFrom_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("saved"); // this device's saved costume ("" = none)
        QTest::addColumn<QString>("remembered"); // the stored editor start ("" = none)
        QTest::addColumn<QString>("expected"); // "preset": some preset
        const QString hat = R"({"type":"octo","body":"c03","hat":"h07"})";
        const QString glasses = R"({"type":"octo","body":"c04","glasses":"e01"})";
        // A readable initial value wins over both the saved costume and the remembered start.
        QTest::newRow("initial given") << kBeret << hat << glasses << kBeret;
        // The expected value is hat, in the codec's own key order, so a readable initial is
        // re-encoded rather than kept as written.
        QTest::newRow("initial in another key order") << R"({"hat":"h07","type":"octo","body":"c03"})"
                                                      << ""
                                                      << "" << hat;
        // An initial value that cannot be read falls through to the saved costume.
        QTest::newRow("unreadable initial, saved costume") << "{oops" << hat << glasses << hat;
        QTest::newRow("saved costume") << "" << hat << glasses << hat;
        QTest::newRow("remembered start") << ""
                                          << "" << glasses << glasses;
        // The remembered value here is not a costume, so it is passed over and a preset is chosen.
        QTest::newRow("unreadable remembered start") << ""
                                                     << ""
                                                     << "preset:1-1"
                                                     << "preset";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "preset";
    }
    void startsFrom()
    {
        QFETCH(QString, initial);
        QFETCH(QString, saved);
        QFETCH(QString, remembered);
        QFETCH(QString, expected);
        Fixture f;
        if (!saved.isEmpty())
            f.local.save("S1", "ai", saved);
        if (!remembered.isEmpty())
            f.local.saveEditorInitial("S1", "ai", remembered);
        const auto editor = f.editor("S1", initial);
        QVERIFY(editor->ready());
        if (expected == u"preset")
            QVERIFY2(isPreset(editor->value()), qPrintable(editor->value()));
        else
            QCOMPARE(editor->value(), expected);
        // Where it started is remembered (or kept) for the next visit.
        if (isCostumeValue(initial) || expected == u"preset")
            QCOMPARE(f.local.loadEditorInitial("S1", "ai"), std::optional<QString>(editor->value()));
    }

    // A never-edited island starts from a preset, and the next visit starts from the same one.
    void theFirstPresetIsKept()
    {
        Fixture f;
        // Each later editor finds the start remembered by the first, so the preset is not chosen
        // again.
        const QString first = f.editor("S1")->value();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.editor("S1")->value(), first);
        // Target "me" has its own remembered start; it only has to be non-empty.
        QVERIFY(!f.editor("S1", {}, "me")->value().isEmpty()); // the other role starts on its own
    }

    void withoutAnIsland()
    {
        Fixture f;
        // An empty space number leaves the editor without an island: not ready, and save sends
        // nothing to the service.
        const auto editor = f.editor(QString(), kBeret);
        QVERIFY(editor->missingIsland());
        QVERIFY(!editor->ready());
        editor->save();
        QVERIFY(f.asked.isEmpty());
    }

    void dressing()
    {
        Fixture f;
        const auto editor = f.editor("S1", kBeret);
        QCOMPARE(editor->worn().size(), 4);
        editor->selectSlot("hat");
        // 22 hat parts; choices puts an empty "none" entry first, giving 23.
        QCOMPARE(editor->parts().size(), 22);
        QVERIFY(editor->selectedOptional());
        QCOMPARE(editor->choices().size(), 23); // "none" first
        QCOMPARE(editor->choices().first(), QString());
        editor->wear("h01");
        editor->wear("c01"); // not a hat: ignored
        QCOMPARE(editor->costumeMap().value("hat").toString(), QStringLiteral("h01"));
        editor->takeOff("hat");
        editor->takeOff("glasses");
        editor->takeOff("expression");
        editor->takeOff("pet");
        // The body cannot be taken off, so the value keeps only the type and body.
        editor->takeOff("body"); // the body stays
        QCOMPARE(editor->value(), QStringLiteral(R"({"type":"octo","body":"c06"})"));
        QVERIFY(editor->worn().isEmpty());
        editor->selectSlot("body");
        QVERIFY(!editor->selectedOptional());
        QCOMPARE(editor->choices(), editor->parts());
        editor->selectSlot("cape"); // unknown: the selection stays
        QCOMPARE(editor->selectedSlot(), QStringLiteral("body"));
        editor->applyPreset("captain");
        // The "captain" preset is expected to be entry 7 of COSTUME_PRESETS.
        QCOMPARE(editor->value(), encodeCostume(presetCostume(assets::COSTUME_PRESETS[7])));
        for (int i = 0; i < 20; ++i) {
            // Each of twenty random draws must still be a valid costume value.
            editor->randomize();
            QVERIFY(isCostumeValue(editor->value()));
        }
    }

    // The service first; then the saved costume (with what the store showed as its base), the
    // editor's start and the store's avatar.
    void saveWithTheService()
    {
        Fixture f;
        // Waiting for the groups to load makes the base captured at save time equal kServerAvatar.
        QTRY_COMPARE(f.storeAgentAvatar(), kServerAvatar);
        const auto editor = f.editor("S1", kBeret);
        QSignalSpy saved(editor.get(), &CostumeEditorController::saved);
        editor->save();
        QTRY_COMPARE(saved.count(), 1);
        // Exactly one service call, for space S1 and target "ai", carrying the initial costume.
        QCOMPARE(f.asked, QStringList({"S1 ai " + kBeret}));
        const auto entry = f.local.entry("S1", "ai");
        QVERIFY(entry);
        QCOMPARE(entry->v, kBeret);
        QCOMPARE(entry->base, std::optional<QString>(kServerAvatar));
        // The service here still shows the old avatar: the saved costume shows until it catches up.
        QCOMPARE(f.local.avatarFor("S1", "ai", f.storeAgentAvatar()), std::optional<QString>(kBeret));
        QVERIFY(!editor->saving());
    }

    void aFailedSaveChangesNothing()
    {
        Fixture f;
        QTRY_COMPARE(f.storeAgentAvatar(), kServerAvatar);
        // Every service save now throws until failSave is reset.
        f.failSave = true;
        const auto editor = f.editor("S1", kBeret);
        editor->selectSlot("hat");
        editor->wear("h02");
        const QString dressed = editor->value();
        QSignalSpy failed(editor.get(), &CostumeEditorController::saveFailed);
        editor->save();
        QTRY_COMPARE(failed.count(), 1);
        // Nothing is saved on this device after the failure, and the store's avatar is unchanged.
        QVERIFY(!f.local.entry("S1", "ai"));
        QCOMPARE(f.storeAgentAvatar(), kServerAvatar);
        // The remembered start stays the initial kBeret, not the dressed value.
        QCOMPARE(f.local.loadEditorInitial("S1", "ai"), std::optional<QString>(kBeret));
        QCOMPARE(editor->value(), dressed); // the user's work stays to try again
        QVERIFY(!editor->saving());
        // The same editor retries and the dressed value is saved this time.
        f.failSave = false;
        QSignalSpy saved(editor.get(), &CostumeEditorController::saved);
        editor->save();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(f.local.entry("S1", "ai")->v, dressed);
    }
};

QTEST_MAIN(TestCostumeEditorController)
#include "tst_costume_editor_controller.moc"
