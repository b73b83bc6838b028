#include "AssetPaths.h"

#include "CostumeCatalog.h"

namespace kelo::assets {

namespace {

const QString kRoot = QStringLiteral("qrc:/kelo/assets/");

bool oneOf(QStringView value, std::initializer_list<QStringView> names)
{
    for (const QStringView name : names) {
        if (value == name)
            return true;
    }
    return false;
}

} // namespace

QString mascotSource(QStringView variant)
{
    if (!oneOf(variant, {u"pink", u"brown", u"yellow"}))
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
    if (pairId < 1 || pairId > 10 || side < 0 || side > 2)
        return {};
    QString name = QString::number(pairId);
    if (side > 0)
        name += QLatin1Char('-') + QString::number(side);
    return kRoot + QStringLiteral("avatars/") + name + QStringLiteral(".svg");
}

QString giftFoodSource(QStringView name)
{
    if (!oneOf(name, {u"shrimp", u"fish", u"crab", u"square"}))
        return {};
    return kRoot + QStringLiteral("gifts/food-") + name.toString() + QStringLiteral(".svg");
}

QString resourcePath(const QString &qrcUrl)
{
    if (!qrcUrl.startsWith(QLatin1String("qrc:/")))
        return {};
    return qrcUrl.mid(3);
}

} // namespace kelo::assets
