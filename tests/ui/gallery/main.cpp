// Renders the UI kit to PNG files, one page of the gallery at a time.
#include "tests/support/GalleryRenderer.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

int main(int argc, char *argv[])
{
    return kelo::testing::renderGallery(
        argc, argv, {QStringLiteral("qrc:/qt/qml/Gallery.qml"), QStringLiteral("ui-gallery"), 400});
}
