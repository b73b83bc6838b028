/*
 * Exercises LocalStorage, a file-backed store of text values keyed by text. Each test points an
 * instance at a file in a temporary folder and reopens it with a fresh instance to prove that
 * values reached disk. The tests cover the default file location, how contents the store can't
 * read are recovered, how a write that can't reach disk is handled, and the text format of
 * per-user keys. initTestCase runs before the other slots, so every path lookup in them already
 * uses test mode.
 */
#include "core/LocalStorage.h"
#include "core/StorageKeys.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::core;

class TestLocalStorage : public QObject {
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths return test-only folders, so defaultFilePath and anything
    // written under it stay out of the real user data directory.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void defaultFileIsInTheDataDirectory();
    void valuesSurviveANewInstance();
    void unreadableFile_data();
    void unreadableFile();
    void failedWriteStoresNothing();
    void perUserKeys();
};

void TestLocalStorage::defaultFileIsInTheDataDirectory()
{
    const QString path = LocalStorage::defaultFilePath();
    QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QVERIFY(path.endsWith("/local-storage.json"));
}

void TestLocalStorage::valuesSurviveANewInstance()
{
    QTemporaryDir dir;
    // The "nested" folder doesn't exist inside the temporary directory, so LocalStorage has to
    // create missing parent folders before it can write.
    const QString path = dir.filePath("nested/storage.json");
    {
        LocalStorage storage(path);
        QVERIFY(!storage.get(ENVIRONMENT_STORAGE_KEY).has_value());
        QVERIFY(storage.set(ENVIRONMENT_STORAGE_KEY, "dev"));
        QVERIFY(storage.set(PRIVACY_CONSENT_STORAGE_KEY, "granted"));
        QVERIFY(storage.set("emoji", "🐙 ok"));
        QVERIFY(storage.remove(PRIVACY_CONSENT_STORAGE_KEY));
        // Removing a key that was never set still reports success.
        QVERIFY(storage.remove("never-set"));
    }
    LocalStorage reopened(path);
    QCOMPARE(reopened.get(ENVIRONMENT_STORAGE_KEY), std::optional<QString>("dev"));
    QCOMPARE(reopened.get("emoji"), std::optional<QString>("🐙 ok"));
    QVERIFY(!reopened.get(PRIVACY_CONSENT_STORAGE_KEY).has_value());
    // Masking the file's permissions with the group and other read bits must leave nothing, so no
    // one but the owner can read the file.
    QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestLocalStorage::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("movedAside");
    QTest::addColumn<QString>("kept"); // the value of key "a" that survives, or "" for none
    // In the first three rows the file isn't a JSON object, so the whole file is renamed aside and
    // no key survives.
    QTest::newRow("half-written JSON") << QByteArray(R"({"a":"1",)") << true << "";
    QTest::newRow("a list") << QByteArray("[1,2]") << true << "";
    QTest::newRow("binary noise") << QByteArray("\x00\xff\x10", 3) << true << "";
    // A valid object is kept in place even when some of its values aren't text: "a" survives,
    // while the number "b" and the null "c" are dropped on load.
    QTest::newRow("non-text values are ignored") << QByteArray(R"({"a":"1","b":2,"c":null})") << false << "1";
}

void TestLocalStorage::unreadableFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, movedAside);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.json");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closing the QFile at the end of the block flushes the bytes before LocalStorage reads
        // them.
        file.write(contents);
    }
    LocalStorage storage(path);
    QCOMPARE(storage.get("a"), kept.isEmpty() ? std::nullopt : std::optional<QString>(kept));
    QVERIFY(!storage.get("b").has_value());
    // Contents that can't be read are moved to the path plus ".unreadable" rather than deleted, so
    // the next lines can compare them byte for byte.
    QCOMPARE(QFile::exists(path + ".unreadable"), movedAside);
    if (movedAside) {
        QFile aside(path + ".unreadable");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), contents); // nothing lost
    }
    // After recovery the store must still write, and a fresh instance must read the new file it
    // wrote.
    QVERIFY(storage.set("z", "9"));
    QCOMPARE(LocalStorage(path).get("z"), std::optional<QString>("9"));
}

void TestLocalStorage::failedWriteStoresNothing()
{
    QTemporaryDir dir;
    // The storage file's folder is a plain file, so nothing can be written there.
    const QString blocker = dir.filePath("blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The parent of the storage path is an ordinary file, so creating the folder or writing the
    // file has to fail.
    LocalStorage storage(blocker + "/storage.json");
    QVERIFY(!storage.set("k", "v"));
    // A failed set also leaves nothing in memory, so the value isn't visible even in the same
    // instance.
    QVERIFY(!storage.get("k").has_value());
}

void TestLocalStorage::perUserKeys()
{
    // A per-user key is the prefix, a colon, then the user id.
    QCOMPARE(perUserStorageKey(AI_CONSENT_STORAGE_PREFIX, "u42"), QStringLiteral("@ai_consent_v1:u42"));
    // An empty user id becomes "anon".
    QCOMPARE(perUserStorageKey(LAUNCH_RESULT_STORAGE_PREFIX, QString()), QStringLiteral("@kelo/launch_result_v1:anon"));
}

QTEST_GUILESS_MAIN(TestLocalStorage)
#include "tst_localstorage.moc"
