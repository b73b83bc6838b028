/*
 * Turns JSON into checked C++ values and back. Each factory pairs a parse function, which checks
 * the JSON type and throws ValidationError with an empty path, with a write function that gives
 * the wire form. The callers in Schema.h add the key or list index to that path as the error
 * travels up. parseJsonText reads raw text into one QJsonValue for parseText, and
 * epochSecondsToIso backs time().
 */
#include "core/schema/Schema.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cctype>
#include <cmath>

namespace kelo::schema {

namespace detail {

// Leading whitespace is skipped only to pick a route: text starting with '{' or '[' goes straight
// to QJsonDocument, anything else is wrapped in brackets. For example, "42" parses as [42] and
// yields 42, while "1, 2" parses as [1, 2], has two elements and throws "not one value". Empty
// input becomes "[]" and fails the same way.
QJsonValue parseJsonText(QByteArrayView json)
{
    QJsonParseError error {};
    qsizetype first = 0;
    while (first < json.size() && std::isspace(static_cast<unsigned char>(json[first]))) {
        ++first;
    }
    const bool container = first < json.size() && (json[first] == '{' || json[first] == '[');
    if (container) {
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
        if (error.error == QJsonParseError::NoError) {
            // The first character already decided that the document is an object or an array, so
            // no third case can arise here.
            return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        }
    } else {
        // QJsonDocument reads only objects and arrays; a scalar document is read inside a list.
        QByteArray wrapped;
        wrapped.reserve(json.size() + 2);
        wrapped.append('[').append(json.data(), json.size()).append(']');
        const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
        if (error.error == QJsonParseError::NoError && document.array().size() == 1) {
            return document.array().at(0);
        }
    }
    throw core::JsonParseError(
        QStringLiteral("JSON parse error: %1")
            .arg(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not one value")));
}

// Gives the type names used in error messages; an absent (Undefined) value reads "nothing".
static const char *typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "boolean";
    case QJsonValue::Double:
        return "number";
    case QJsonValue::String:
        return "text";
    case QJsonValue::Array:
        return "list";
    case QJsonValue::Object:
        return "object";
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

void failType(const char *expected, const QJsonValue &got)
{
    // The path is left empty here, because parseField and listOf prepend the key or index as the
    // exception passes through them.
    throw ValidationError(
        QString(), QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), QLatin1String(typeName(got))));
}

} // namespace detail

namespace {

QString expectText(const QJsonValue &value)
{
    if (!value.isString()) {
        detail::failType("text", value);
    }
    return value.toString();
}

double expectNumber(const QJsonValue &value)
{
    if (!value.isDouble()) {
        detail::failType("number", value);
    }
    return value.toDouble();
}

QJsonValue writeText(const QString &value)
{
    return QJsonValue(value);
}

QJsonValue writeNumber(double value)
{
    return QJsonValue(value);
}

} // namespace

Schema<QString> text()
{
    return Schema<QString>(expectText, writeText);
}

Schema<QString> nonEmptyText()
{
    return Schema<QString>(
        [](const QJsonValue &value) {
            // The trimmed text is what gets stored, so " a " becomes "a", and whitespace-only text
            // fails.
            QString trimmed = expectText(value).trimmed();
            if (trimmed.isEmpty()) {
                throw ValidationError(QString(), QStringLiteral("must not be empty"));
            }
            return trimmed;
        },
        writeText);
}

Schema<double> number()
{
    return Schema<double>(expectNumber, writeNumber);
}

Schema<double> positiveNumber()
{
    return Schema<double>(
        [](const QJsonValue &value) {
            const double number = expectNumber(value);
            // The test is written negated so that a NaN fails as well as 0 and negatives.
            if (!(number > 0)) {
                throw ValidationError(QString(), QStringLiteral("must be greater than 0"));
            }
            return number;
        },
        writeNumber);
}

Schema<double> positiveNumberOrNumericText()
{
    return Schema<double>(
        [](const QJsonValue &value) {
            double number = 0;
            if (value.isString()) {
                bool ok = false;
                // The text is trimmed first, so " 12.5 " gives 12.5. The finiteness check rejects
                // texts that convert to infinity or NaN; the message quotes at most 32 characters
                // of the text.
                number = value.toString().trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(number)) {
                    throw ValidationError(QString(),
                        QStringLiteral("expected a number, got the text \"%1\"").arg(value.toString().left(32)));
                }
            } else {
                number = expectNumber(value);
            }
            if (!(number > 0)) {
                throw ValidationError(QString(), QStringLiteral("must be greater than 0"));
            }
            return number;
        },
        writeNumber);
}

Schema<qint64> count()
{
    return Schema<qint64>(
        [](const QJsonValue &value) {
            const double number = expectNumber(value);
            // Beyond 2^53 a double no longer holds every integer; no count gets there.
            if (number < 0 || number != std::floor(number) || number > 9007199254740991.0) {
                throw ValidationError(QString(), QStringLiteral("expected a count (an integer, 0 or more)"));
            }
            // The range check above makes this cast exact.
            return static_cast<qint64>(number);
        },
        [](qint64 value) { return QJsonValue(value); });
}

Schema<bool> boolean()
{
    return Schema<bool>(
        [](const QJsonValue &value) {
            if (!value.isBool()) {
                detail::failType("boolean", value);
            }
            return value.toBool();
        },
        [](bool value) { return QJsonValue(value); });
}

Schema<QJsonObject> anyObject()
{
    return Schema<QJsonObject>(
        [](const QJsonValue &value) {
            if (!value.isObject()) {
                detail::failType("object", value);
            }
            return value.toObject();
        },
        [](const QJsonObject &value) { return QJsonValue(value); });
}

Schema<QJsonValue> anyJson()
{
    // Passes any value through unchanged; whether a field was absent is decided by the field
    // kinds, not here.
    return Schema<QJsonValue>(
        [](const QJsonValue &value) { return value; }, [](const QJsonValue &value) { return value; });
}

std::optional<QString> epochSecondsToIso(double seconds)
{
    // The range of a JavaScript date: 8.64e15 ms either side of the epoch. Fractions of a
    // millisecond are cut toward zero.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    const double exact = std::trunc(seconds * 1000.0);
    // The value is truncated to whole milliseconds before the range test, so 8.64e15 ms itself is
    // still accepted.
    if (std::fabs(exact) > 8.64e15) {
        return std::nullopt;
    }
    const qint64 ms = static_cast<qint64>(exact);
    constexpr qint64 msPerDay = 86400000;
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    // C++ division truncates toward zero, so negative times need this correction to keep the time
    // of day in 0..86399999. For example, -1.5 s gives ms -1500, so days is -1 and msOfDay is
    // 86398500, which is 1969-12-31T23:59:58.500Z.
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date (year 0 is 1 BC, as in ISO-8601).
    const qint64 z = days + 719468;
    // This is floor division, so days before the shifted origin fall into negative eras.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // shiftedMonth counts from March, so its values 10 and 11 are January and February, which
    // belong to the next calendar year (hence the +1 below).
    const qint64 month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    // Years 0 to 9999 have four digits; others the extended form: a sign and six digits.
    char buffer[32];
    char *at = buffer;
    // Writes `width` zero-padded digits from right to left, then moves `at` past them. The longest
    // output is 24 characters, so the buffer has room.
    const auto digits = [&at](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += width;
    };
    if (year >= 0 && year <= 9999) {
        digits(year, 4);
    } else {
        *at++ = year < 0 ? '-' : '+';
        // For example, year -1 is written "-000001" and year 10000 is written "+010000". The range
        // check keeps every year within six digits.
        digits(year < 0 ? -year : year, 6);
    }
    *at++ = '-';
    digits(month, 2);
    *at++ = '-';
    digits(day, 2);
    *at++ = 'T';
    digits(msOfDay / 3600000, 2);
    *at++ = ':';
    digits(msOfDay / 60000 % 60, 2);
    *at++ = ':';
    digits(msOfDay / 1000 % 60, 2);
    *at++ = '.';
    digits(msOfDay % 1000, 3);
    *at++ = 'Z';
    return QString::fromLatin1(buffer, at - buffer);
}

Schema<QString> time()
{
    return Schema<QString>(
        [](const QJsonValue &value) {
            // A string is kept as given, without checking that it is a valid date.
            if (value.isString()) {
                return value.toString();
            }
            if (!value.isDouble()) {
                detail::failType("text or number", value);
            }
            std::optional<QString> iso = epochSecondsToIso(value.toDouble());
            if (!iso) {
                // JSON cannot carry NaN or infinity, so this fires only for out-of-range numbers.
                // For example, 1e13 seconds is 1e16 ms, which is beyond 8.64e15.
                throw ValidationError(QString(), QStringLiteral("Invalid epoch timestamp"));
            }
            return *iso;
        },
        writeText);
}

Schema<QString> literal(const QString &expected)
{
    return Schema<QString>(
        [expected](const QJsonValue &value) {
            // The comparison is exact and case-sensitive.
            QString actual = expectText(value);
            if (actual != expected) {
                throw ValidationError(QString(), QStringLiteral("expected \"%1\"").arg(expected));
            }
            return actual;
        },
        writeText);
}

Schema<QString> oneOf(const QStringList &values)
{
    return Schema<QString>(
        [values](const QJsonValue &value) {
            QString actual = expectText(value);
            if (!values.contains(actual)) {
                // The message lists every allowed value and quotes at most 64 characters of what
                // was received.
                throw ValidationError(QString(),
                    QStringLiteral("expected one of %1, got \"%2\"")
                        .arg(values.join(QStringLiteral(", ")), actual.left(64)));
            }
            return actual;
        },
        writeText);
}

} // namespace kelo::schema
