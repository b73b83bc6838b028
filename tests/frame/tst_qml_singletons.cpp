// The QML singletons that the composition root provides are the very objects it provides. A type
// that can be built without arguments is easily built a second time by the engine, which leaves the
// screens with a router, a screen registry or a dialog store that nothing else ever touches.
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/ReducedMotionController.h"
#include "chat/ui/ToastStore.h"
#include "frame/Router.h"
#include "frame/ScreenRegistry.h"
#include "shell/QmlSingleton.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using namespace kelo;

namespace {

// Makes one instance, hands it to `engine` as the composition root does, and returns it.
using Provide = std::function<QObject *(QQmlEngine &engine, std::unique_ptr<QObject> &owner)>;

template <typename T, typename... Args> Provide provider(Args... args)
{
    return [=](QQmlEngine &engine, std::unique_ptr<QObject> &owner) -> QObject * {
        auto instance = std::make_unique<T>(args...);
        T *raw = instance.get();
        provideQmlSingleton(engine, raw);
        owner = std::move(instance);
        return raw;
    };
}

} // namespace

Q_DECLARE_METATYPE(Provide)

class TstQmlSingletons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void qmlSeesTheProvidedInstance_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Provide>("provide");
        QTest::newRow("router") << "Kelo.Frame"
                                << "Router" << provider<frame::Router>(QStringLiteral("/login"));
        QTest::newRow("screen registry") << "Kelo.Frame"
                                         << "ScreenRegistry" << provider<frame::ScreenRegistry>();
        QTest::newRow("toasts") << "Kelo.Ui"
                                << "ToastStore" << provider<ui::ToastStore>();
        QTest::newRow("alerts") << "Kelo.Ui"
                                << "AlertDialogStore" << provider<ui::AlertDialogStore>();
        QTest::newRow("reduced motion") << "Kelo.Ui"
                                        << "ReducedMotionController" << provider<ui::ReducedMotionController>();
    }

    void qmlSeesTheProvidedInstance()
    {
        QFETCH(QString, module);
        QFETCH(QString, name);
        QFETCH(Provide, provide);

        std::unique_ptr<QObject> owner;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QObject *provided = provide(engine, owner);
        QVERIFY(provided);

        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject { property QtObject seen: %2 }\n")
                              .arg(module, name)
                              .toUtf8(),
            QUrl(QStringLiteral("qrc:/probe.qml")));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("seen").value<QObject *>(), provided);
    }
};

QTEST_MAIN(TstQmlSingletons)
#include "tst_qml_singletons.moc"
