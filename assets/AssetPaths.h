#pragma once

#include <QAnyStringView>
#include <QString>

// Where the pictures compiled into the program live in the resource system.
namespace kelo::assets {

// "qrc:/kelo/assets/mascots/mascot-<variant>.svg" for "pink", "brown" or "yellow"; empty for anything else.
QString mascotSource(QAnyStringView variant);

// The costume layer of a part id ("c01" ... "p14"); empty for an id that is not in the catalogue.
QString costumePartSource(QAnyStringView partId);

// The preset avatar pictures: the pair's cover (side 0) or one half (side 1 or 2); pair ids 1 to 10.
// Empty for any other pair or side.
QString avatarSource(int pairId, int side);

// "qrc:/kelo/assets/gifts/food-<name>.svg" for "shrimp", "fish", "crab" or "square"; empty otherwise.
QString giftFoodSource(QAnyStringView name);

// The notification icon (512 x 512 SVG).
QString pushIconSource();

// The application icon as a PNG of 32, 128 or 256 pixels; empty for any other size. The .icns and
// .ico files for packaging sit beside them (qrc:/kelo/assets/icons/icon.icns, icon.ico).
QString appIconSource(int pixels);

// The resource path (":/kelo/...") behind a "qrc:" address, for QFile, QImageReader and QSvgRenderer.
QString resourcePath(const QString &qrcUrl);

} // namespace kelo::assets
