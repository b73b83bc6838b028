// The costumes saved on this device: what shows while the service catches up (the reconcile
// sequence), per-user entries, and the stored map (hydrate, bad stored values, editor initials).
#include "chat/costume/CostumeLocalStore.h"
#include "core/LocalStorage.h"
#include "core/StorageKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo;
using namespace kelo::chat;

namespace {

// The island used by most rows.
const QString kSpace = QStringLiteral("S1");
const QString kOld = QStringLiteral(R"({"type":"octo","body":"c02"})");
const QString kNew = QStringLiteral(R"({"type":"octo","body":"c05","hat":"h01"})");
const QString kOther = QStringLiteral(R"({"type":"octo","body":"c09"})");

// A value of the tables: "old", "new", "other", "-" (nothing) or a literal.
std::optional<QString> valueOf(const QString &name)
{
    // "-" stands for no value at all, whether from the service or from the conversation store.
    if (name == u"-")
        return std::nullopt;
    if (name == u"old")
        return kOld;
    if (name == u"new")
        return kNew;
    if (name == u"other")
        return kOther;
    // Any other name is used as it stands, for example "preset:2-1".
    return name;
}

// Members are built in declaration order, so the directory exists before the storage and the
// storage exists before the store. The lambdas read userNo and storeAvatar on every call, so a
// test can change either one after the store is built.
struct Fixture {
    QTemporaryDir dir;
    core::LocalStorage storage {dir.filePath(QStringLiteral("storage.json"))};
    QString userNo = QStringLiteral("U1");
    std::optional<QString> storeAvatar; // what the conversation store holds for every role
    // The store gets the storage, a lookup for the signed-in user, and a lookup for the
    // conversation store's avatar by island and role.
    CostumeLocalStore store {
        {storage, [this] { return userNo; }, [this](const QString &, const QString &) { return storeAvatar; }}};
};

} // namespace

class TestCostumeLocalStore : public QObject {
    Q_OBJECT

private slots:
    // Keeps standard paths away from the real user folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A save, then what the service shows step by step: what the avatar shows at each step and the
    // entry left at the end.
    void reconcileSequence_data()
    {
        QTest::addColumn<QString>("base"); // what the store held for the role when saving
        QTest::addColumn<bool>("saved"); // false: the save failed, nothing was stored
        QTest::addColumn<QStringList>("server"); // what the service shows, step by step
        QTest::addColumn<QStringList>("shown"); // what the avatar shows at each step
        QTest::addColumn<QStringList>("entry"); // { v, base } at the end, or empty: no entry
        // While the service still returns the old value, the saved one is shown, and the entry
        // keeps v = new and base = old.
        QTest::newRow("service still old")
            << "old" << true << QStringList {"old", "old"} << QStringList {"new", "new"} << QStringList {"new", "old"};
        QTest::newRow("service catches up")
            << "old" << true << QStringList {"old", "new"} << QStringList {"new", "new"} << QStringList {"new", "old"};
        // Once the service has shown the saved value, a later old answer still shows new and
        // leaves the entry as it was.
        QTest::newRow("a stale answer after catching up")
            << "old" << true << QStringList {"new", "old"} << QStringList {"new", "new"} << QStringList {"new", "old"};
        // Each service value that is neither v nor base replaces the entry. So "other" is adopted,
        // the old value after it is adopted too, and the entry ends as {old, old}.
        QTest::newRow("changed elsewhere later")
            << "old" << true << QStringList {"old", "new", "other", "old"} << QStringList {"new", "new", "other", "old"}
            << QStringList {"old", "old"};
        // No value from the service does not override the saved one.
        QTest::newRow("service shows nothing")
            << "old" << true << QStringList {"-"} << QStringList {"new"} << QStringList {"new", "old"};
        // With no base, "-" cannot be told apart from the base, so new is still shown. "other"
        // then replaces the entry as both v and base.
        QTest::newRow("nothing known when saving, then another avatar")
            << "-" << true << QStringList {"-", "other"} << QStringList {"new", "other"}
            << QStringList {"other", "other"};
        // A non-costume value from the service is adopted as both v and base.
        QTest::newRow("a preset key from elsewhere")
            << "old" << true << QStringList {"preset:2-1"} << QStringList {"preset:2-1"}
            << QStringList {"preset:2-1", "preset:2-1"};
        // With nothing saved there is no entry, and the avatar shown is exactly what the service
        // shows, including no value.
        QTest::newRow("failed save") << "old" << false << QStringList {"old", "-"} << QStringList {"old", "-"}
                                     << QStringList {};
    }
    void reconcileSequence()
    {
        QFETCH(QString, base);
        QFETCH(bool, saved);
        QFETCH(QStringList, server);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, entry);
        Fixture f;
        f.storeAvatar = valueOf(base);
        // save reads the entry's base through the store-avatar lookup, which is why storeAvatar is
        // set from the base column first.
        if (saved)
            f.store.save(kSpace, QStringLiteral("ai"), kNew);
        for (qsizetype i = 0; i < server.size(); ++i) {
            const auto serverAvatar = valueOf(server.at(i));
            f.store.reconcile(kSpace, QStringLiteral("ai"), serverAvatar);
            // avatarFor gets the service value after reconcile has run on it, and the check covers
            // each step, not only the last.
            QCOMPARE(f.store.avatarFor(kSpace, QStringLiteral("ai"), serverAvatar), valueOf(shown.at(i)));
        }
        const auto left = f.store.entry(kSpace, QStringLiteral("ai"));
        QCOMPARE(left.has_value(), !entry.isEmpty());
        if (left) {
            QCOMPARE(left->v, *valueOf(entry.at(0)));
            QCOMPARE(left->base, valueOf(entry.at(1)));
        }
        QVERIFY(!f.store.entry(kSpace, QStringLiteral("me"))); // the other role is untouched
    }

    void reconcileAllReadsEveryIsland()
    {
        Fixture f;
        f.storeAvatar = kOld;
        f.store.save(kSpace, QStringLiteral("ai"), kNew);
        f.store.save(QStringLiteral("S2"), QStringLiteral("me"), kNew);
        // USER members map to the role "me" and AI_AGENT members map to "ai", as the
        // storeAvatarFor checks at the end show.
        core::GroupSummary one;
        one.spaceNo = kSpace;
        one.members
            = QList<core::ImParticipantItem> {{"p1", "USER", {}, {}, {}, kOld}, {"p2", "AI_AGENT", {}, {}, {}, kOther}};
        core::GroupSummary two;
        two.spaceNo = QStringLiteral("S2");
        two.members = QList<core::ImParticipantItem> {{"p3", "USER", {}, {}, {}, kOld}};
        QSignalSpy changed(&f.store, &CostumeLocalStore::entriesChanged);
        // Only the S1 ai entry changes, and the whole batch emits entriesChanged once.
        f.store.reconcileAll({one, two});
        QCOMPARE(f.store.entry(kSpace, QStringLiteral("ai"))->v, kOther); // changed elsewhere
        QCOMPARE(f.store.entry(QStringLiteral("S2"), QStringLiteral("me"))->v, kNew); // still old there
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storeAvatarFor({one, two}, kSpace, QStringLiteral("ai")), std::optional<QString>(kOther));
        QCOMPARE(storeAvatarFor({one, two}, QStringLiteral("S2"), QStringLiteral("ai")), std::nullopt);
    }

    void entriesArePerUser()
    {
        Fixture f;
        f.store.save(kSpace, QStringLiteral("ai"), kNew);
        // Entries are keyed by user, so switching users hides U1's entry.
        f.userNo = QStringLiteral("U2");
        QVERIFY(!f.store.entry(kSpace, QStringLiteral("ai")));
        // With no entry for the user, avatarFor passes the service value through unchanged.
        QCOMPARE(f.store.avatarFor(kSpace, QStringLiteral("ai"), kOld), std::optional<QString>(kOld));
        f.userNo.clear(); // signed out: nothing is saved or shown
        // With no user signed in, the save stores nothing, so U1's entry below still holds kNew.
        f.store.save(kSpace, QStringLiteral("ai"), kOther);
        QVERIFY(!f.store.entry(kSpace, QStringLiteral("ai")));
        f.userNo = QStringLiteral("U1");
        QCOMPARE(f.store.entry(kSpace, QStringLiteral("ai"))->v, kNew);
    }

    // The stored map as another run left it: good entries are read, bad ones skipped, and entries
    // made in this run win over stored ones.
    void hydrateReadsWhatIsUsable()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("storage.json"));
        {
            core::LocalStorage storage(file);
            // Stored keys read user:role:island. A bare text counts as both v and base, and a null
            // base is kept. Entries whose v is not text or is missing, an array, and a base that
            // is a number (S2 me) are skipped. S9 me is overwritten by this run's save.
            const QJsonObject stored {
                {"U1:ai:S1", QJsonObject {{"v", kNew}, {"base", kOld}}},
                {"U1:me:S1", kOther}, // a bare text: v and base both
                {"U1:ai:S2", QJsonObject {{"v", kNew}, {"base", QJsonValue::Null}}},
                {"U1:ai:S3", QJsonObject {{"v", 7}}},
                {"U1:ai:S4", QJsonObject {{"base", kOld}}},
                {"U1:ai:S5", QJsonArray {kNew}},
                {"U1:me:S2", QJsonObject {{"v", kNew}, {"base", 3}}},
                {"U1:me:S9", QJsonObject {{"v", kOld}, {"base", kOld}}},
            };
            // The whole map is one JSON text under one storage key. The inner scope closes this
            // storage before the store's own one opens the same file.
            storage.set(QString::fromLatin1(core::COSTUME_FALLBACK_STORAGE_KEY),
                QString::fromUtf8(QJsonDocument(stored).toJson()));
        }
        core::LocalStorage storage(file);
        CostumeLocalStore store({storage, [] { return QStringLiteral("U1"); },
            [](const QString &, const QString &) { return std::optional<QString>(kOld); }});
        store.save(QStringLiteral("S9"), QStringLiteral("me"), kNew); // before hydrating
        // The save alone has read the stored map before writing.
        QVERIFY(store.hydrated());
        QCOMPARE(store.entry(kSpace, QStringLiteral("ai"))->base, std::optional<QString>(kOld));
        QCOMPARE(store.entry(kSpace, QStringLiteral("me"))->v, kOther);
        QCOMPARE(store.entry(kSpace, QStringLiteral("me"))->base, std::optional<QString>(kOther));
        QCOMPARE(store.entry(QStringLiteral("S2"), QStringLiteral("ai"))->base, std::nullopt);
        for (const char *space : {"S3", "S4", "S5"})
            QVERIFY2(!store.entry(QString::fromLatin1(space), QStringLiteral("ai")), space);
        QVERIFY(!store.entry(QStringLiteral("S2"), QStringLiteral("me")));
        QCOMPARE(store.entry(QStringLiteral("S9"), QStringLiteral("me"))->v, kNew);

        // The whole map was written back, readable by the next run.
        core::LocalStorage again(file);
        // No avatar lookup is given; this store only reads entries back.
        CostumeLocalStore next({again, [] { return QStringLiteral("U1"); }, {}});
        QCOMPARE(next.entry(QStringLiteral("S9"), QStringLiteral("me"))->v, kNew);
        QCOMPARE(next.entry(kSpace, QStringLiteral("ai"))->v, kNew);
    }

    void unreadableStorageCountsAsEmpty_data()
    {
        // Each row is text that does not parse to a JSON object.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{{{";
        QTest::newRow("an array") << "[1,2]";
        QTest::newRow("a text") << "\"U1:ai:S1\"";
    }
    void unreadableStorageCountsAsEmpty()
    {
        QFETCH(QString, stored);
        Fixture f;
        f.storage.set(QString::fromLatin1(core::COSTUME_FALLBACK_STORAGE_KEY), stored);
        QVERIFY(!f.store.entry(kSpace, QStringLiteral("ai")));
        // The save replaces the unreadable value with a usable map.
        f.store.save(kSpace, QStringLiteral("ai"), kNew);
        QCOMPARE(f.store.entry(kSpace, QStringLiteral("ai"))->v, kNew);
    }

    void editorInitialIsPerUserRoleAndIsland()
    {
        Fixture f;
        // A user id with a slash and a space, to check the escaping in the key.
        f.userNo = QStringLiteral("u/1 x");
        f.store.saveEditorInitial(QStringLiteral("S 1"), QStringLiteral("ai"), kNew);
        QCOMPARE(f.store.loadEditorInitial(QStringLiteral("S 1"), QStringLiteral("ai")), std::optional<QString>(kNew));
        QVERIFY(!f.store.loadEditorInitial(QStringLiteral("S 1"), QStringLiteral("me")));
        QVERIFY(!f.store.loadEditorInitial(QStringLiteral("S2"), QStringLiteral("ai")));
        // Each part is percent-encoded and joined in the order user, role, island: "u/1 x" becomes
        // u%2F1%20x and "S 1" becomes S%201.
        QCOMPARE(CostumeLocalStore::editorInitialKey(f.userNo, QStringLiteral("ai"), QStringLiteral("S 1")),
            QStringLiteral("@kelo/costume_editor_initial_v1/u%2F1%20x/ai/S%201"));
        // The editor initial is stored under its own key, outside the map held under
        // COSTUME_FALLBACK_STORAGE_KEY.
        QCOMPARE(f.storage.get(QStringLiteral("@kelo/costume_editor_initial_v1/u%2F1%20x/ai/S%201")),
            std::optional<QString>(kNew));
    }
};

// Builds a non-GUI application object for the signal spy.
QTEST_GUILESS_MAIN(TestCostumeLocalStore)
#include "tst_costume_local_store.moc"
