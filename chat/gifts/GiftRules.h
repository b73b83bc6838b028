#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

namespace kelo::i18n {
class I18n;
}

// The small rules of gifts: the food picture and tile colour by code, the localised food name, the
// age of a gift as text, the seconds of a pause and the shortfall of a price.
namespace kelo::chat {

// Pictures and tile colours: "SHRIMP" #FBEAE6, "FISH" #FAF1DC, "CRAB" #FCE9DF; any other code the crab
// on #F4F2F7.
QString giftFoodImage(const QString &skuCode);
QColor giftFoodTileBg(const QString &skuCode);
// The Chinese name when the locale begins with "zh", else the English one.
QString giftSkuName(const QString &nameZh, const QString &nameEn, const QString &locale);
// "Just now" under a minute, then whole minutes, hours (under 24) and days (under 30), then
// "{month}/{day}" in local time; "" for a time that does not parse.
QString formatGiftTime(const QString &createdAt, qint64 nowMs, const i18n::I18n &i18n);
// max(1, ceil((until - now) / 1000)).
int cooldownSecondsLeft(qint64 untilMs, qint64 nowMs);

// The same rules for QML (singleton `GiftRules` of Kelo.Gifts); texts come from the engine's dictionaries.
class GiftRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale CONSTANT)

public:
    explicit GiftRules(const i18n::I18n *i18n, QObject *parent = nullptr);
    static GiftRules *create(QQmlEngine *qml, QJSEngine *js);

    QString locale() const;
    Q_INVOKABLE static QString foodImage(const QString &skuCode) { return giftFoodImage(skuCode); }
    Q_INVOKABLE static QColor foodTileBg(const QString &skuCode) { return giftFoodTileBg(skuCode); }
    // `sku` or `record`: an object with nameZh/nameEn or skuNameZh/skuNameEn.
    Q_INVOKABLE QString skuName(const QVariantMap &sku) const;
    Q_INVOKABLE QString timeText(const QString &createdAt) const;

private:
    const i18n::I18n *m_i18n;
};

} // namespace kelo::chat
