// Renders the composer's pieces to PNG files, one page of the gallery at a time.
#include "tests/support/GalleryRenderer.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatMessagesPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatSessionPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatScreenPlugin)

int main(int argc, char *argv[])
{
    return kelo::testing::renderGallery(
        argc, argv, {QStringLiteral("qrc:/qt/qml/ComposerGallery.qml"), QStringLiteral("composer-gallery"), 700});
}
