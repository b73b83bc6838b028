/*
 * Builds "qrc:" addresses for pictures compiled into the program, each from a fixed set of names,
 * ids or numbers, and returns an empty string for anything outside that set. Every address starts
 * from one shared root, and resourcePath turns such an address into the ":/" form.
 */
#include "AssetPaths.h"

#include "CostumeCatalog.h"

namespace kelo::assets {

namespace {

const QString kRoot = QStringLiteral("qrc:/kelo/assets/");

// The comparison is case-sensitive, so "Pink" is not accepted.
bool oneOf(QAnyStringView value, std::initializer_list<QLatin1String> names)
{
    for (const QLatin1String name : names) {
        if (QAnyStringView::compare(value, name) == 0)
            return true;
    }
    return false;
}

} // namespace

QString mascotSource(QAnyStringView variant)
{
    if (!oneOf(variant, {QLatin1String("pink"), QLatin1String("brown"), QLatin1String("yellow")}))
        return {};
    return kRoot + QStringLiteral("mascots/mascot-") + variant.toString() + QStringLiteral(".svg");
}

QString costumePartSource(QAnyStringView partId)
{
    if (!isCostumePart(partId))
        return {};
    return kRoot + QStringLiteral("costumes/") + partId.toString() + QStringLiteral(".svg");
}

QString avatarSource(int pairId, int side)
{
    // Pair 3, side 0 gives "avatars/3.svg" and side 2 gives "avatars/3-2.svg"; pair 11 or side 3
    // gives an empty string.
    if (pairId < 1 || pairId > 10 || side < 0 || side > 2)
        return {};
    QString name = QString::number(pairId);
    if (side > 0)
        name += QLatin1Char('-') + QString::number(side);
    return kRoot + QStringLiteral("avatars/") + name + QStringLiteral(".svg");
}

QString giftFoodSource(QAnyStringView name)
{
    if (!oneOf(name, {QLatin1String("shrimp"), QLatin1String("fish"), QLatin1String("crab"), QLatin1String("square")}))
        return {};
    return kRoot + QStringLiteral("gifts/food-") + name.toString() + QStringLiteral(".svg");
}

QString pushIconSource()
{
    return kRoot + QStringLiteral("push-icons/push_mascot.svg");
}

QString appIconSource(int pixels)
{
    switch (pixels) {
    case 32:
        return kRoot + QStringLiteral("icons/32x32.png");
    case 128:
        return kRoot + QStringLiteral("icons/128x128.png");
    case 256:
        // 256 pixels is served by the double-density 128 file, not by a file of its own.
        return kRoot + QStringLiteral("icons/128x128@2x.png");
    default:
        return {};
    }
}

QString resourcePath(const QString &qrcUrl)
{
    if (!qrcUrl.startsWith(QLatin1String("qrc:/")))
        return {};
    // Drops the leading "qrc", keeping the colon: "qrc:/kelo/assets/x.svg" becomes
    // ":/kelo/assets/x.svg". An address without the "qrc:/" prefix gives an empty string.
    return qrcUrl.mid(3);
}

} // namespace kelo::assets
