// Runs the message components' QML tests (qml/tst_*.qml) against the compiled Kelo.ChatMessages module.
#include "shell/FontRegistry.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// The three Kelo modules are linked in as static plugins, so each must be imported here before the
// QML tests can resolve their imports.
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Test mode points the standard locations at test folders, so the run does not touch the
        // user's real data.
        QStandardPaths::setTestModeEnabled(true);
        kelo::shell::FontRegistry::registerDesignFonts();
    }
    // The compiled modules are found under qrc:/qt/qml, so the engine must search that path.
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(chat_messages, Setup)

#include "tst_messages_qml.moc"
