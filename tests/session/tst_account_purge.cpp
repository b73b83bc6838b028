// What a sign-out or an account deletion removes from the machine: exactly the leaving person's
// entries (other people's and the machine's own stay), the stored session, and the cache folders.
#include "core/LocalStorage.h"
#include "core/StorageKeys.h"
#include "core/session/AccountDataPurge.h"
#include "core/session/SessionStorage.h"
#include "shell/Async.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo;

// Checks the per-person key test of the purge row by row, then runs one whole purge over a real
// storage file, an in-memory session store and a cache folder.
class TstAccountPurge : public QObject {
    Q_OBJECT

private slots:
    void belongsTo_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("belongs");
        // Each row asks whether its key belongs to this user number.
        const QString me = QStringLiteral("10000001");
        QTest::newRow("drafts") << core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, me) << true;
        QTest::newRow("unsent texts") << core::perUserStorageKey(core::UNSENT_TEXTS_STORAGE_PREFIX, me) << true;
        QTest::newRow("launch cache") << core::perUserStorageKey(core::LAUNCH_RESULT_STORAGE_PREFIX, me) << true;
        QTest::newRow("ai consent") << core::perUserStorageKey(core::AI_CONSENT_STORAGE_PREFIX, me) << true;
        // The costume editor key carries more segments after the number and still belongs.
        QTest::newRow("costume editor start")
            << QString::fromLatin1(core::COSTUME_EDITOR_INITIAL_STORAGE_PREFIX) + ":" + me + ":agent:50000001" << true;
        QTest::newRow("another person's drafts")
            << core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, QStringLiteral("100000011")) << false;
        // Together with the previous row, a number that extends or shortens 10000001 does not
        // match, so the test is on the whole number, not a prefix.
        QTest::newRow("a prefix of the number is someone else")
            << core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, QStringLiteral("1000000")) << false;
        // An empty user number builds the key used while signed out, which must not count as this
        // person's.
        QTest::newRow("signed-out entries") << core::perUserStorageKey(core::AI_CONSENT_STORAGE_PREFIX, {}) << false;
        QTest::newRow("the machine's install id") << QString::fromLatin1(core::INSTALL_ID_STORAGE_KEY) << false;
        QTest::newRow("privacy consent") << QString::fromLatin1(core::PRIVACY_CONSENT_STORAGE_KEY) << false;
    }
    void belongsTo()
    {
        QFETCH(QString, key);
        QFETCH(bool, belongs);
        QCOMPARE(session::AccountDataPurge::belongsTo(key, QStringLiteral("10000001")), belongs);
    }

    void purgeRemovesOnlyTheLeavingPerson()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        core::LocalStorage storage(dir.filePath(QStringLiteral("storage.json")));
        const QString me = QStringLiteral("10000001");
        const QString other = QStringLiteral("10000002");
        // The fixture holds two entries of the leaving person, one of another person, the install
        // id, both session keys and a cache folder holding one file.
        QVERIFY(storage.set(core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, me), "{\"c1\":\"hi\"}"));
        QVERIFY(storage.set(core::perUserStorageKey(core::UNSENT_TEXTS_STORAGE_PREFIX, me), "[]"));
        QVERIFY(storage.set(core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, other), "{\"c2\":\"yo\"}"));
        QVERIFY(storage.set(core::INSTALL_ID_STORAGE_KEY, "app-1"));
        session::MemorySessionStorage secrets;
        kelo::waitFor(secrets.set(core::AUTH_SESSION_STORAGE_KEY, QStringLiteral("{\"userNo\":\"10000001\"}")));
        kelo::waitFor(secrets.set(core::AUTH_SESSION_LEGACY_STORAGE_KEY, QStringLiteral("old")));
        const QString cache = dir.filePath(QStringLiteral("cache/image-cache"));
        QVERIFY(QDir().mkpath(cache));
        QFile picture(QDir(cache).filePath(QStringLiteral("a.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        // The second cache folder does not exist, so the purge has to pass over a missing folder.
        session::AccountDataPurge purge({&storage, &secrets, {cache, dir.filePath(QStringLiteral("missing"))}});
        kelo::waitFor(purge.purge(me));

        // Read back from the file, as the next run would.
        core::LocalStorage reread(dir.filePath(QStringLiteral("storage.json")));
        QStringList keys = reread.keys();
        // Sorted so the comparison does not depend on the order keys() returns.
        keys.sort();
        QCOMPARE(keys,
            QStringList({core::perUserStorageKey(core::CHAT_DRAFTS_STORAGE_PREFIX, other),
                QString::fromLatin1(core::INSTALL_ID_STORAGE_KEY)}));
        // Both the current and the legacy session keys are gone.
        QVERIFY(secrets.values().isEmpty());
        // The folder itself is removed, not only the file inside it.
        QVERIFY(!QDir(cache).exists());
    }
};

QTEST_GUILESS_MAIN(TstAccountPurge)
#include "tst_account_purge.moc"
