/*
 * Presentation rules for gifts: the food picture and tile colour of a SKU code, the localized SKU
 * name, a relative time for when a gift was made, and seconds left on a cooldown. GiftRules puts
 * the name and time rules in front of QML, using the locale and translations of an I18n object.
 */
#include "chat/gifts/GiftRules.h"

#include "assets/AssetPaths.h"
#include "core/i18n/I18n.h"
#include "shell/QmlSingleton.h"

#include <QDateTime>
#include <cmath>

namespace kelo::chat {

QString giftFoodImage(const QString &skuCode)
{
    if (skuCode == QLatin1String("SHRIMP")) {
        return assets::giftFoodSource(u"shrimp");
    }
    if (skuCode == QLatin1String("FISH")) {
        return assets::giftFoodSource(u"fish");
    }
    // Any code other than SHRIMP or FISH, CRAB and unknown codes alike, gets the crab picture.
    return assets::giftFoodSource(u"crab");
}

QColor giftFoodTileBg(const QString &skuCode)
{
    if (skuCode == QLatin1String("SHRIMP")) {
        return QColor(0xFB, 0xEA, 0xE6);
    }
    if (skuCode == QLatin1String("FISH")) {
        return QColor(0xFA, 0xF1, 0xDC);
    }
    if (skuCode == QLatin1String("CRAB")) {
        return QColor(0xFC, 0xE9, 0xDF);
    }
    // Unknown codes get a neutral tile colour instead of one of the three food colours.
    return QColor(0xF4, 0xF2, 0xF7);
}

QString giftSkuName(const QString &nameZh, const QString &nameEn, const QString &locale)
{
    // Only locales starting with "zh" get the Chinese name; an empty locale gets the English one.
    return locale.startsWith(QLatin1String("zh")) ? nameZh : nameEn;
}

QString formatGiftTime(const QString &createdAt, qint64 nowMs, const i18n::I18n &i18n)
{
    const QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!at.isValid()) {
        return {};
    }
    // A creation time in the future counts as age 0 and shows "just now".
    const qint64 age = std::max<qint64>(0, nowMs - at.toMSecsSinceEpoch());
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (age < minute) {
        return i18n.t(QStringLiteral("gift.timeJustNow"));
    }
    if (age < hour) {
        // Integer division rounds down; e.g. 90 minutes gives n = 1 hour and 59 seconds gives
        // "just now".
        return i18n.t(QStringLiteral("gift.timeMinutesAgo"), {{QStringLiteral("n"), age / minute}});
    }
    if (age < day) {
        return i18n.t(QStringLiteral("gift.timeHoursAgo"), {{QStringLiteral("n"), age / hour}});
    }
    if (age < 30 * day) {
        return i18n.t(QStringLiteral("gift.timeDaysAgo"), {{QStringLiteral("n"), age / day}});
    }
    // From 30 days on, the month and day of the local date are shown instead of an age.
    const QDate local = at.toLocalTime().date();
    return i18n.t(QStringLiteral("gift.timeDate"),
        {{QStringLiteral("month"), local.month()}, {QStringLiteral("day"), local.day()}});
}

int cooldownSecondsLeft(qint64 untilMs, qint64 nowMs)
{
    // Rounds up and never goes below 1; e.g. 1500 ms left gives 2, and a time already past gives
    // 1.
    const double seconds = std::ceil(double(untilMs - nowMs) / 1000.0);
    return std::max(1, int(seconds));
}

GiftRules::GiftRules(const i18n::I18n *i18n, QObject *parent)
    : QObject(parent)
    , m_i18n(i18n)
{
}

GiftRules *GiftRules::create(QQmlEngine *qml, QJSEngine *js)
{
    // An instance already set as the engine's "GiftRules" property is used; C++ ownership keeps
    // the QML engine from deleting it.
    auto *provided = qobject_cast<GiftRules *>(js->property("GiftRules").value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    // Otherwise a new instance uses the engine's I18n singleton and is parented to the QML engine.
    return new GiftRules(kelo::qmlSingletonFrom<i18n::I18n>(js), qml);
}

QString GiftRules::locale() const
{
    return m_i18n ? m_i18n->getLocale() : QString();
}

QString GiftRules::skuName(const QVariantMap &sku) const
{
    // Either key spelling is accepted ("nameZh" or "skuNameZh"), the first taking precedence when
    // both exist.
    const QString zh = sku.value(QStringLiteral("nameZh"), sku.value(QStringLiteral("skuNameZh"))).toString();
    const QString en = sku.value(QStringLiteral("nameEn"), sku.value(QStringLiteral("skuNameEn"))).toString();
    return giftSkuName(zh, en, locale());
}

QString GiftRules::timeText(const QString &createdAt) const
{
    // Without an I18n object both the time text and the locale are empty.
    return m_i18n ? formatGiftTime(createdAt, QDateTime::currentMSecsSinceEpoch(), *m_i18n) : QString();
}

} // namespace kelo::chat
