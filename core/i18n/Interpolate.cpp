/*
 * Fills "{name}" placeholders in a template from a variant map, and lists the placeholder names a
 * template holds. placeholderLength decides whether a '{' opens a placeholder, and interpolate and
 * placeholderNames scan with the same loop, so both agree on which spans count. valueText turns
 * each value into text, sending doubles through numberText and list items back through itself.
 */
#include "core/i18n/Interpolate.h"

#include <QLocale>

#include <cmath>

namespace kelo::i18n {

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters, digits and '_' count, so "{é}" or "{a-b}" is never a placeholder.
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The length of the placeholder starting at `from` (which holds '{'), or 0 when none starts there.
qsizetype placeholderLength(const QString &text, qsizetype from)
{
    qsizetype end = from + 1;
    while (end < text.size() && isNameChar(text.at(end))) {
        ++end;
    }
    // Gives 0 for an empty "{}", for a name that runs to the end of the text, or for one ended by
    // anything but '}'. For example, "{ab}" at 0 stops with end 3 on the '}' and gives length 4.
    if (end == from + 1 || end >= text.size() || text.at(end) != u'}') {
        return 0;
    }
    return end - from + 1;
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString numberText(double number)
{
    if (std::isnan(number)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(number)) {
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53
    // Whole numbers below 2^53 in magnitude print without a fraction: 3.0 gives "3" and -0.0 gives
    // "0". Larger ones use the 'g' branch below.
    if (std::trunc(number) == number && std::fabs(number) < kExactIntegerLimit) {
        return QString::number(static_cast<qint64>(number));
    }
    // The shortest text that reads back as the same double, e.g. 0.1 gives "0.1".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString valueText(const QVariant &value)
{
    // Integers, strings and other types fall to toString().
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant &item : value.toList()) {
            // Invalid or null items become empty fields, so [1, null, 2] gives "1,,2". Nested
            // lists recurse.
            parts.append(isAbsent(item) ? QString() : valueText(item));
        }
        return parts.join(u',');
    }
    default:
        return value.toString();
    }
}

QString interpolate(const QString &text, const QVariantMap &values)
{
    // An empty map returns the template unchanged and skips the scan.
    if (values.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    qsizetype copiedUpTo = 0;
    for (qsizetype i = text.indexOf(u'{'); i >= 0; i = text.indexOf(u'{', i)) {
        const qsizetype length = placeholderLength(text, i);
        if (length == 0) {
            // Step past a '{' that opens no placeholder. In "{{name}" the first '{' gives 0, and
            // the scan then finds "{name}" at 1.
            ++i;
            continue;
        }
        const auto found = values.constFind(text.mid(i + 1, length - 2));
        // When the value is missing or absent, copiedUpTo stays put, so the placeholder is later
        // copied verbatim along with the text around it.
        if (found != values.constEnd() && !isAbsent(*found)) {
            result.append(QStringView(text).mid(copiedUpTo, i - copiedUpTo));
            result.append(valueText(*found));
            copiedUpTo = i + length;
        }
        i += length;
    }
    // Copies the rest of the template after the last replacement, or all of it when nothing was
    // replaced.
    result.append(QStringView(text).mid(copiedUpTo));
    return result;
}

QSet<QString> placeholderNames(const QString &text)
{
    QSet<QString> names;
    for (qsizetype i = text.indexOf(u'{'); i >= 0; i = text.indexOf(u'{', i)) {
        const qsizetype length = placeholderLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        // A name used twice is stored once.
        names.insert(text.mid(i + 1, length - 2));
        i += length;
    }
    return names;
}

} // namespace kelo::i18n
