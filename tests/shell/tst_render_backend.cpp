#include "shell/RenderBackend.h"

#include <QtTest>

using namespace kelo::shell;

Q_DECLARE_METATYPE(kelo::shell::SceneBackend)

class TestRenderBackend : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("quickVariable");
        QTest::addColumn<QString>("rhiVariable");
        QTest::addColumn<bool>("softwareGl");
        QTest::addColumn<bool>("nodesKnown");
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<SceneBackend>("expected");

        const QStringList none;
        const QStringList gpu {QStringLiteral("i915")};
        const QStringList virtualOnly {QStringLiteral("vgem")};
        QTest::newRow("no render node") << ""
                                        << ""
                                        << "" << false << true << none << SceneBackend::Software;
        QTest::newRow("only a virtual node") << ""
                                             << ""
                                             << "" << false << true << virtualOnly << SceneBackend::Software;
        QTest::newRow("a GPU") << ""
                               << ""
                               << "" << false << true << gpu << SceneBackend::Hardware;
        QTest::newRow("a GPU beside a virtual node")
            << ""
            << ""
            << "" << false << true << QStringList {QStringLiteral("vgem"), QStringLiteral("amdgpu")}
            << SceneBackend::Hardware;
        QTest::newRow("a node of unknown driver")
            << ""
            << ""
            << "" << false << true << QStringList {QStringLiteral("unknown")} << SceneBackend::Hardware;
        QTest::newRow("Mesa forced to software on a GPU") << ""
                                                          << ""
                                                          << "" << true << true << gpu << SceneBackend::Software;
        QTest::newRow("no nodes to look at (macOS, Windows)") << ""
                                                              << ""
                                                              << "" << false << false << none << SceneBackend::Hardware;
        QTest::newRow("Qt's variable wins over the machine")
            << ""
            << "opengl"
            << "" << false << true << none << SceneBackend::Environment;
        QTest::newRow("a chosen graphics API keeps the hardware renderer")
            << ""
            << ""
            << "vulkan" << false << true << none << SceneBackend::Hardware;
        QTest::newRow("option software on a GPU") << "software"
                                                  << ""
                                                  << "" << false << true << gpu << SceneBackend::Software;
        QTest::newRow("option hardware without a GPU") << "hardware"
                                                       << ""
                                                       << "" << false << true << none << SceneBackend::Hardware;
        QTest::newRow("option wins over Qt's variable") << "Software"
                                                        << "opengl"
                                                        << "" << false << true << gpu << SceneBackend::Software;
        QTest::newRow("option auto defers to the machine") << "auto"
                                                           << ""
                                                           << "" << false << true << none << SceneBackend::Software;
    }
    void choice()
    {
        QFETCH(QString, option);
        QFETCH(QString, quickVariable);
        QFETCH(QString, rhiVariable);
        QFETCH(bool, softwareGl);
        QFETCH(bool, nodesKnown);
        QFETCH(QStringList, drivers);
        QFETCH(SceneBackend, expected);
        RenderEnvironment environment;
        environment.option = option;
        environment.quickBackendVariable = quickVariable;
        environment.rhiBackendVariable = rhiVariable;
        environment.softwareGlForced = softwareGl;
        environment.deviceNodesKnown = nodesKnown;
        environment.renderNodeDrivers = drivers;
        const RenderChoice choice = chooseSceneBackend(environment);
        QCOMPARE(choice.backend, expected);
        QVERIFY(!choice.reason.isEmpty());
    }

    void readsTheOptionAndTheVariables()
    {
        qputenv("QT_QUICK_BACKEND", "");
        qputenv("QMLSCENE_DEVICE", "softwarecontext");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "0");
        qputenv("GALLIUM_DRIVER", "llvmpipe");
        const char *argv[] = {"kelo", "kelo://invite/AB12", "--renderer=hardware"};
        const RenderEnvironment environment = readRenderEnvironment(3, argv);
        QCOMPARE(environment.option, QStringLiteral("hardware"));
        QCOMPARE(environment.quickBackendVariable, QStringLiteral("softwarecontext"));
        QVERIFY(environment.softwareGlForced); // through GALLIUM_DRIVER, not the "0"

        qputenv("GALLIUM_DRIVER", "radeonsi");
        const char *plain[] = {"kelo"};
        QVERIFY(!readRenderEnvironment(1, plain).softwareGlForced);
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        QVERIFY(readRenderEnvironment(1, plain).softwareGlForced);
        qunsetenv("QMLSCENE_DEVICE");
        qunsetenv("LIBGL_ALWAYS_SOFTWARE");
        qunsetenv("GALLIUM_DRIVER");
    }

    void unknownOptionValuesAreReported_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("problem");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("auto") << "auto" << false;
        QTest::newRow("software") << "software" << false;
        QTest::newRow("hardware, any case") << "HARDWARE" << false;
        QTest::newRow("a typo") << "sofware" << true;
        QTest::newRow("an API name") << "vulkan" << true;
    }
    void unknownOptionValuesAreReported()
    {
        QFETCH(QString, option);
        QFETCH(bool, problem);
        RenderEnvironment environment;
        environment.option = option;
        QCOMPARE(!renderOptionProblem(environment).isEmpty(), problem);
    }
};

QTEST_APPLESS_MAIN(TestRenderBackend)
#include "tst_render_backend.moc"
