/*
 * Implements the UI kit's small text and geometry rules as free functions. KitRules exposes some
 * of them to QML, turning a variant string into CellsVariant and the LengthCounter struct into a
 * map. The cells filter walks the input once and stops at the length limit, and the avatar helpers
 * derive every measure from one size value.
 */
#include "KitRules.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kelo::ui {

namespace {

constexpr int kMinDotSize = 8;
constexpr double kDotRatio = 0.28;
constexpr double kSquircleRatio = 0.32;
constexpr double kRoundedRadius = 12; // the `md` radius

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiUpper(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

} // namespace

QString normalizeCells(const QString &text, CellsVariant variant, int length)
{
    // A negative length is clamped to 0, so the loop stops before appending anything.
    const qsizetype limit = std::max(length, 0);
    QString out;
    out.reserve(std::min(text.size(), limit));
    for (QChar c : text) {
        // The check comes before filtering, so the limit counts kept characters: "ab-12" with Code
        // and length 3 keeps A, B, drops "-", keeps 1, then stops at "AB1".
        if (out.size() >= limit) {
            break;
        }
        if (variant == CellsVariant::Code) {
            // Only ASCII letters are upper-cased into the set; other letters are dropped.
            if (c >= u'a' && c <= u'z') {
                c = QChar(c.unicode() - u'a' + u'A');
            }
            if (isAsciiUpper(c) || isAsciiDigit(c)) {
                out.append(c);
            }
        } else if (isAsciiDigit(c)) {
            out.append(c);
        }
    }
    return out;
}

QString avatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // A high surrogate followed by its partner takes two code units so the character is not split;
    // a lone high surrogate stays one unit.
    const qsizetype width = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(width).toUpper();
}

int avatarDotSize(double size)
{
    // For size 40, 0.28 * 40 = 11.2 rounds to 11. For sizes up to 26, the rounded value is at most
    // 7, so the floor of 8 wins.
    return std::max(kMinDotSize, int(std::lround(kDotRatio * size)));
}

double avatarCornerRadius(const QString &shape, double size)
{
    if (shape == u"circle") {
        return size / 2;
    }
    if (shape == u"squircle") {
        return kSquircleRatio * size;
    }
    return kRoundedRadius;
}

LengthCounter lengthCounter(const QString &value, int maxLength)
{
    if (maxLength <= 0) {
        return {};
    }
    // The length is counted in UTF-16 code units: a 13-unit value with maxLength 12 gives "13/12"
    // with over set.
    return {true, QStringLiteral("%1/%2").arg(value.size()).arg(maxLength), value.size() > maxLength};
}

AlertText alertText(const QString &title, const QString &message)
{
    const QString headline = title.trimmed();
    const QString body = message.trimmed();
    if (headline.isEmpty()) {
        return {body, {}};
    }
    return {headline, body};
}

QString KitRules::normalizeCells(const QString &text, const QString &variant, int length)
{
    // Any variant string other than "code" falls back to Otp, so only digits are kept.
    return ui::normalizeCells(text, variant == u"code" ? CellsVariant::Code : CellsVariant::Otp, length);
}

QVariantMap KitRules::lengthCounter(const QString &value, int maxLength)
{
    const LengthCounter counter = ui::lengthCounter(value, maxLength);
    return {{QStringLiteral("shown"), counter.shown}, {QStringLiteral("text"), counter.text},
        {QStringLiteral("over"), counter.over}};
}

} // namespace kelo::ui
