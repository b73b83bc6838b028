#include "core/schema/Schema.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace kelo::schema {

namespace detail {

QJsonValue parseJsonText(QByteArrayView json)
{
    // QJsonDocument reads only objects and arrays; wrapping keeps scalar documents readable too.
    QByteArray wrapped;
    wrapped.reserve(json.size() + 2);
    wrapped.append('[').append(json.data(), json.size()).append(']');
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw core::JsonParseError(
            QStringLiteral("JSON parse error: %1")
                .arg(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not one value")));
    }
    return document.array().at(0);
}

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

QString pad(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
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
    const double ms = std::trunc(seconds * 1000.0);
    if (std::fabs(ms) > 8.64e15) {
        return std::nullopt;
    }
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
    const QDate date = instant.date();
    const QTime clock = instant.time();
    const int year = date.year();
    // Years 0 to 9999 have four digits; others the extended six-digit form with a sign. (QDate has
    // no year 0: year -1 is 1 BC, which is year 0 in ISO-8601.)
    const qint64 isoYear = year < 0 ? year + 1 : year;
    QString yearText;
    if (isoYear >= 0 && isoYear <= 9999) {
        yearText = pad(isoYear, 4);
    } else {
        yearText = (isoYear < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::llabs(isoYear), 6);
    }
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
        .arg(yearText, pad(date.month(), 2), pad(date.day(), 2), pad(clock.hour(), 2), pad(clock.minute(), 2),
            pad(clock.second(), 2), pad(clock.msec(), 3));
}

Schema<QString> time()
{
    return Schema<QString>(
        [](const QJsonValue &value) {
            if (value.isString()) {
                return value.toString();
            }
            if (!value.isDouble()) {
                detail::failType("text or number", value);
            }
            std::optional<QString> iso = epochSecondsToIso(value.toDouble());
            if (!iso) {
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
                throw ValidationError(QString(),
                    QStringLiteral("expected one of %1, got \"%2\"")
                        .arg(values.join(QStringLiteral(", ")), actual.left(64)));
            }
            return actual;
        },
        writeText);
}

} // namespace kelo::schema
