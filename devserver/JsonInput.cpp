/*
 * Reads and checks JSON request bodies and URL query parameters, turning each problem into an
 * ApiError bad request whose message names the field. fromBody parses the body into an object held
 * by a JsonInput. Its getters check the JSON type first, then trim and limit text length or check
 * whole-number ranges through the shared checkers. Optional getters treat a missing or null field
 * as absent, and the text getters also treat a blank string as absent. The free query functions
 * apply the same rules to fully decoded QUrlQuery values.
 */
#include "devserver/JsonInput.h"

#include "devserver/ApiError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace kelo::devserver {

namespace {
// Gives the readable type name used in error messages; an Undefined value, meaning the key is
// absent, falls through to "missing".
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

// Trims before checking, and the length limit applies to the trimmed text in QString units. For
// example, "  ab  " with a limit of 2 is returned as "ab", while "   " is refused as empty.
QString checkedText(const QString &field, const QString &raw, int maxChars)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        throw ApiError::badRequest(QStringLiteral("`%1` must not be empty").arg(field));
    if (text.size() > maxChars)
        throw ApiError::badRequest(QStringLiteral("`%1` is longer than %2 characters").arg(field).arg(maxChars));
    return text;
}

// Rejects NaN, infinity and fractions before the inclusive range check, which compares as doubles.
// For example, 3.0 becomes 3 and 2.5 is refused.
qint64 checkedInteger(const QString &field, double number, qint64 min, qint64 max)
{
    if (!std::isfinite(number) || std::floor(number) != number)
        throw ApiError::badRequest(QStringLiteral("`%1` must be a whole number").arg(field));
    if (number < static_cast<double>(min) || number > static_cast<double>(max))
        throw ApiError::badRequest(QStringLiteral("`%1` must be between %2 and %3").arg(field).arg(min).arg(max));
    return static_cast<qint64>(number);
}
} // namespace

// A whitespace-only body counts as empty; it becomes an empty object only when allowEmpty is set.
// A body whose top level is not an object, such as an array, is refused.
JsonInput JsonInput::fromBody(const QByteArray &body, bool allowEmpty)
{
    if (body.trimmed().isEmpty()) {
        if (allowEmpty)
            return JsonInput(QJsonObject {});
        throw ApiError::badRequest(QStringLiteral("The request needs a JSON body"));
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError::badRequest(QStringLiteral("The body is not valid JSON: %1").arg(error.errorString()));
    if (!doc.isObject())
        throw ApiError::badRequest(QStringLiteral("The body must be a JSON object"));
    return JsonInput(doc.object());
}

JsonInput::JsonInput(QJsonObject object)
    : m_object(std::move(object))
{
}

// Returns false for both a missing key and an explicit null.
bool JsonInput::has(const QString &field) const
{
    const QJsonValue v = m_object.value(field);
    return !v.isUndefined() && !v.isNull();
}

QString JsonInput::requiredText(const QString &field, int maxChars) const
{
    const QJsonValue v = m_object.value(field);
    // Any non-string value, including a missing or null field, is refused; the error names the
    // type it actually got.
    if (!v.isString())
        throw ApiError::badRequest(QStringLiteral("`%1` must be a text, got %2").arg(field, typeName(v)));
    return checkedText(field, v.toString(), maxChars);
}

std::optional<QString> JsonInput::optionalText(const QString &field, int maxChars) const
{
    const QJsonValue v = m_object.value(field);
    // Missing or null returns nothing, but a present non-string value such as a number is still an
    // error.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw ApiError::badRequest(QStringLiteral("`%1` must be a text or null, got %2").arg(field, typeName(v)));
    // A blank string is returned as absent rather than refused, unlike requiredText.
    if (v.toString().trimmed().isEmpty())
        return std::nullopt;
    return checkedText(field, v.toString(), maxChars);
}

qint64 JsonInput::requiredInteger(const QString &field, qint64 min, qint64 max) const
{
    const QJsonValue v = m_object.value(field);
    // JSON numbers arrive as doubles, so only a numeric value passes this check and reaches
    // checkedInteger.
    if (!v.isDouble())
        throw ApiError::badRequest(QStringLiteral("`%1` must be a number, got %2").arg(field, typeName(v)));
    return checkedInteger(field, v.toDouble(), min, max);
}

// Absent or null returns nothing; any other value goes through the same checks as requiredInteger.
std::optional<qint64> JsonInput::optionalInteger(const QString &field, qint64 min, qint64 max) const
{
    if (!has(field))
        return std::nullopt;
    return requiredInteger(field, min, max);
}

QJsonObject JsonInput::requiredObject(const QString &field) const
{
    const QJsonValue v = m_object.value(field);
    if (!v.isObject())
        throw ApiError::badRequest(QStringLiteral("`%1` must be an object, got %2").arg(field, typeName(v)));
    return v.toObject();
}

// Refuses an empty list as well as one longer than maxItems; with a maxItems of 20, a list of 21
// entries is refused.
QJsonArray JsonInput::requiredArray(const QString &field, int maxItems) const
{
    const QJsonValue v = m_object.value(field);
    if (!v.isArray())
        throw ApiError::badRequest(QStringLiteral("`%1` must be a list, got %2").arg(field, typeName(v)));
    const QJsonArray array = v.toArray();
    if (array.isEmpty())
        throw ApiError::badRequest(QStringLiteral("`%1` must not be empty").arg(field));
    if (array.size() > maxItems)
        throw ApiError::badRequest(QStringLiteral("`%1` holds more than %2 entries").arg(field).arg(maxItems));
    return array;
}

// A parameter that is present but empty fails in checkedText with "must not be empty".
QString requiredQueryText(const QUrlQuery &query, const QString &name, int maxChars)
{
    if (!query.hasQueryItem(name))
        throw ApiError::badRequest(QStringLiteral("The query parameter `%1` is missing").arg(name));
    return checkedText(name, query.queryItemValue(name, QUrl::FullyDecoded), maxChars);
}

// A missing parameter or a blank value returns nothing; otherwise the value is trimmed and its
// length checked.
std::optional<QString> optionalQueryText(const QUrlQuery &query, const QString &name, int maxChars)
{
    if (!query.hasQueryItem(name) || query.queryItemValue(name, QUrl::FullyDecoded).trimmed().isEmpty())
        return std::nullopt;
    return checkedText(name, query.queryItemValue(name, QUrl::FullyDecoded), maxChars);
}

// A missing parameter returns nothing, but a present empty value fails to parse and is refused.
// Text such as "12abc" or "1.5" is also refused, and the min..max range is inclusive.
std::optional<qint64> optionalQueryInteger(const QUrlQuery &query, const QString &name, qint64 min, qint64 max)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).trimmed().toLongLong(&ok);
    if (!ok)
        throw ApiError::badRequest(QStringLiteral("The query parameter `%1` must be a whole number").arg(name));
    if (value < min || value > max)
        throw ApiError::badRequest(
            QStringLiteral("The query parameter `%1` must be between %2 and %3").arg(name).arg(min).arg(max));
    return value;
}

} // namespace kelo::devserver
