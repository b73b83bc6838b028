#include "shell/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QtTest>

using namespace kelo::shell;

class TestSingleInstance : public QObject {
    Q_OBJECT

    static QString uniqueKey()
    {
        return QStringLiteral("kelo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    static int runProbe(const QString &key, const QStringList &args)
    {
        QProcess probe;
        probe.start(QStringLiteral(KELO_INSTANCE_PROBE), QStringList {key} + args);
        if (!probe.waitForStarted(5000)) {
            return -1;
        }
        // Keep our event loop turning so the primary can read what the probe sends.
        QElapsedTimer timer;
        timer.start();
        while (probe.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    }

private slots:
    void secondLaunchHandsOverItsLink()
    {
        const QString key = uniqueKey();
        SingleInstance primary(key);
        QVERIFY(primary.claim({}));
        QVERIFY(primary.isPrimary());
        QSignalSpy received(&primary, &SingleInstance::argumentsReceived);

        QCOMPARE(runProbe(key, {QStringLiteral("kelo://invite/AB12")}), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), QStringList {QStringLiteral("kelo://invite/AB12")});
    }

    void firstLaunchBecomesPrimary() { QCOMPARE(runProbe(uniqueKey(), {}), 1); }

    void releasedNameCanBeClaimedAgain()
    {
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({}));
        first.release();
        QCOMPARE(runProbe(key, {}), 1);
    }

    // Launches a moment apart: the lock lets exactly one become primary; the others hand their
    // link to it. Several rounds, since the old race needed two launches within a millisecond.
    void launchesTogetherMakeOnePrimary()
    {
        for (int round = 0; round < 5; ++round) {
            const QString key = uniqueKey();
            QList<QProcess *> launches;
            for (int i = 0; i < 3; ++i) {
                auto *probe = new QProcess(this);
                probe->start(QStringLiteral(KELO_INSTANCE_PROBE),
                    {key, QStringLiteral("--hold"), QStringLiteral("3000"), QStringLiteral("kelo://me")});
                launches << probe;
            }
            QList<int> codes;
            for (QProcess *probe : launches) {
                QVERIFY(probe->waitForFinished(20000));
                codes << (probe->exitStatus() == QProcess::NormalExit ? probe->exitCode() : -1);
                delete probe;
            }
            QCOMPARE(codes.count(1), 1); // one primary
            QCOMPARE(codes.count(0), 2); // the others handed over
        }
    }

    // A lock left by a process that is gone does not keep the next launch out.
    void aLockLeftBehindIsTakenOver()
    {
        const QString key = uniqueKey();
        QFile stale(SingleInstance::lockFileFor(key));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999\nkelo\n\n"); // a process id that is not running
        stale.close();
        QCOMPARE(runProbe(key, {}), 1);
    }

    void serverNameIsPerUserAndStable()
    {
        const QString a = SingleInstance::serverNameFor(QStringLiteral("com.corallane.kelo.desktop"));
        QCOMPARE(a, SingleInstance::serverNameFor(QStringLiteral("com.corallane.kelo.desktop")));
        QVERIFY(a != SingleInstance::serverNameFor(QStringLiteral("com.other.app")));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
