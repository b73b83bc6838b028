#pragma once

#include "core/Errors.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

// A small declarative toolkit for the records the service sends. A record is a C++ struct plus a
// Schema constant that lists its fields the way the wire table does:
//
//     inline const Schema<Invite> inviteLinkSchema = record<Invite>(
//         required("inviteCode", &Invite::inviteCode, text()),
//         optional("inviteUrl", &Invite::inviteUrl, text()));
//
// parse() turns a QJsonValue into the struct or throws kelo::core::ValidationError naming the JSON
// path ("items[3].messageId") and the issue; toJson() writes the struct back (used to store records).
//
// Field kinds:
//   required  present with the stated type (null is not a value)
//   optional  may be absent or null; read as std::nullopt; omitted when written
//   nullable  must be present, may be null
//   defaulted absent or null reads as the given value; a present value must still be valid
//   fallback  anything absent or invalid reads as the given value (never fails)
// Records are closed (unlisted fields are dropped); openRecord() keeps unlisted fields in a
// QJsonObject member of the struct.
namespace kelo::schema {

using core::ValidationError;

template <typename T> class Schema {
public:
    using value_type = T;
    using ParseFn = std::function<T(const QJsonValue &)>;
    using WriteFn = std::function<QJsonValue(const T &)>;

    Schema(ParseFn parse, WriteFn write)
        : m_parse(std::move(parse))
        , m_write(std::move(write))
    {
    }

    // Validates a value; throws ValidationError.
    T parse(const QJsonValue &value) const { return m_parse(value); }
    // Validates JSON text; a syntax error throws core::JsonParseError.
    T parseText(QByteArrayView json) const;
    // The wire form of a value (closed records write only their fields; open ones add the extras).
    QJsonValue toJson(const T &value) const { return m_write(value); }

private:
    ParseFn m_parse;
    WriteFn m_write;
};

namespace detail {
QJsonValue parseJsonText(QByteArrayView json); // throws core::JsonParseError
[[noreturn]] void failType(const char *expected, const QJsonValue &got);
} // namespace detail

template <typename T> T Schema<T>::parseText(QByteArrayView json) const
{
    return parse(detail::parseJsonText(json));
}

// ---- Values -------------------------------------------------------------------------------------

Schema<QString> text(); // any JSON string, kept as it is
Schema<QString> nonEmptyText(); // trimmed, at least one character left; the trimmed text
Schema<double> number(); // any JSON number
Schema<double> positiveNumber(); // a number greater than 0
Schema<double> positiveNumberOrNumericText(); // a number, or a text holding one; greater than 0
Schema<qint64> count(); // an integer that is 0 or more
Schema<bool> boolean();
Schema<QJsonObject> anyObject(); // any JSON object, kept whole
Schema<QJsonValue> anyJson(); // any value at all (absence is still absence)
// Message times: a text kept as it is, or a finite number of seconds since 1970-01-01 UTC written as
// ISO-8601 UTC with milliseconds and "Z". Out of the representable range: "Invalid epoch timestamp".
Schema<QString> time();
// Exactly this text.
Schema<QString> literal(const QString &value);
// One of the listed texts (an enumeration).
Schema<QString> oneOf(const QStringList &values);
// Converts seconds since the epoch to the ISO-8601 form used by time(); nullopt when out of range.
std::optional<QString> epochSecondsToIso(double seconds);

// A named schema used inside another one. It refers to the named constant instead of copying it,
// so records defined in different files can use each other whatever their initialisation order.
template <typename T> Schema<T> ref(const Schema<T> &named)
{
    const Schema<T> *target = &named;
    return Schema<T>([target](const QJsonValue &value) { return target->parse(value); },
        [target](const T &value) { return target->toJson(value); });
}

template <typename T> Schema<QList<T>> listOf(Schema<T> item)
{
    return Schema<QList<T>>(
        [item](const QJsonValue &value) {
            if (!value.isArray()) {
                detail::failType("list", value);
            }
            const QJsonArray array = value.toArray();
            QList<T> out;
            out.reserve(array.size());
            for (qsizetype i = 0; i < array.size(); ++i) {
                try {
                    out.append(item.parse(array.at(i)));
                } catch (ValidationError &error) {
                    error.prependIndex(i);
                    throw;
                }
            }
            return out;
        },
        [item](const QList<T> &values) {
            QJsonArray array;
            for (const T &value : values) {
                array.append(item.toJson(value));
            }
            return QJsonValue(array);
        });
}

// ---- Fields -------------------------------------------------------------------------------------

namespace detail {
template <typename V> V parseField(const Schema<V> &schema, const QJsonValue &value, QLatin1String name)
{
    try {
        return schema.parse(value);
    } catch (ValidationError &error) {
        error.prependKey(name);
        throw;
    }
}
} // namespace detail

// Each field reads a present value (null included) or its absence, and writes itself back.
template <typename T, typename V> struct RequiredField {
    QLatin1String name;
    V T::*member;
    Schema<V> schema;

    void readPresent(const QJsonValue &value, T &out) const { out.*member = detail::parseField(schema, value, name); }
    void readAbsent(T &) const { throw ValidationError(QString(name), QStringLiteral("required")); }
    void write(const T &in, QJsonObject &object) const { object.insert(name, schema.toJson(in.*member)); }
};

template <typename T, typename V> struct OptionalField {
    QLatin1String name;
    std::optional<V> T::*member;
    Schema<V> schema;

    void readPresent(const QJsonValue &value, T &out) const
    {
        if (value.isNull()) {
            out.*member = std::nullopt;
        } else {
            out.*member = detail::parseField(schema, value, name);
        }
    }
    void readAbsent(T &out) const { out.*member = std::nullopt; }
    void write(const T &in, QJsonObject &object) const
    {
        if ((in.*member).has_value()) {
            object.insert(name, schema.toJson(*(in.*member)));
        }
    }
};

template <typename T, typename V> struct NullableField {
    QLatin1String name;
    std::optional<V> T::*member;
    Schema<V> schema;

    void readPresent(const QJsonValue &value, T &out) const
    {
        if (value.isNull()) {
            out.*member = std::nullopt;
        } else {
            out.*member = detail::parseField(schema, value, name);
        }
    }
    void readAbsent(T &) const { throw ValidationError(QString(name), QStringLiteral("required")); }
    void write(const T &in, QJsonObject &object) const
    {
        object.insert(name, (in.*member).has_value() ? schema.toJson(*(in.*member)) : QJsonValue(QJsonValue::Null));
    }
};

template <typename T, typename V> struct DefaultedField {
    QLatin1String name;
    V T::*member;
    Schema<V> schema;
    V whenAbsent;

    void readPresent(const QJsonValue &value, T &out) const
    {
        out.*member = value.isNull() ? whenAbsent : detail::parseField(schema, value, name);
    }
    void readAbsent(T &out) const { out.*member = whenAbsent; }
    void write(const T &in, QJsonObject &object) const { object.insert(name, schema.toJson(in.*member)); }
};

template <typename T, typename V> struct FallbackField {
    QLatin1String name;
    V T::*member;
    Schema<V> schema;
    V whenInvalid;

    void readPresent(const QJsonValue &value, T &out) const
    {
        try {
            out.*member = schema.parse(value);
        } catch (const ValidationError &) {
            out.*member = whenInvalid;
        }
    }
    void readAbsent(T &out) const { out.*member = whenInvalid; }
    void write(const T &in, QJsonObject &object) const { object.insert(name, schema.toJson(in.*member)); }
};

template <typename T, typename V> RequiredField<T, V> required(const char *name, V T::*member, Schema<V> schema)
{
    return {QLatin1String(name), member, std::move(schema)};
}
template <typename T, typename V>
OptionalField<T, V> optional(const char *name, std::optional<V> T::*member, Schema<V> schema)
{
    return {QLatin1String(name), member, std::move(schema)};
}
template <typename T, typename V>
NullableField<T, V> nullable(const char *name, std::optional<V> T::*member, Schema<V> schema)
{
    return {QLatin1String(name), member, std::move(schema)};
}
template <typename T, typename V>
DefaultedField<T, V> defaulted(const char *name, V T::*member, Schema<V> schema, V whenAbsent)
{
    return {QLatin1String(name), member, std::move(schema), std::move(whenAbsent)};
}
template <typename T, typename V>
FallbackField<T, V> fallback(const char *name, V T::*member, Schema<V> schema, V whenInvalid)
{
    return {QLatin1String(name), member, std::move(schema), std::move(whenInvalid)};
}

// ---- Records ------------------------------------------------------------------------------------

namespace detail {

// Reads an object by walking its members once (a keyed lookup per field costs far more), handing
// each known member to its field, then telling the fields that were not there.
template <typename T, typename... Fields> class RecordReader {
public:
    explicit RecordReader(std::tuple<Fields...> fields)
        : m_fields(std::move(fields))
    {
        initKeys(std::index_sequence_for<Fields...> {});
    }

    // Reads the listed fields into `out`; calls `unknown(key, value)` for every other member.
    template <typename Unknown> void read(const QJsonObject &object, T &out, Unknown &&unknown) const
    {
        std::array<bool, sizeof...(Fields)> seen {};
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            const std::size_t index = find(key);
            if (index == sizeof...(Fields)) {
                unknown(key, it.value());
                continue;
            }
            seen[index] = true;
            readAt(index, it.value(), out, std::index_sequence_for<Fields...> {});
        }
        absentAt(seen, out, std::index_sequence_for<Fields...> {});
    }

    void write(const T &in, QJsonObject &object) const
    {
        std::apply([&](const auto &...field) { (field.write(in, object), ...); }, m_fields);
    }

private:
    template <std::size_t... I> void initKeys(std::index_sequence<I...>)
    {
        ((m_keys[I] = QString(std::get<I>(m_fields).name)), ...);
    }

    std::size_t find(const QString &key) const
    {
        for (std::size_t i = 0; i < sizeof...(Fields); ++i) {
            if (m_keys[i] == key) {
                return i;
            }
        }
        return sizeof...(Fields);
    }

    template <std::size_t... I>
    void readAt(std::size_t index, const QJsonValue &value, T &out, std::index_sequence<I...>) const
    {
        ((index == I ? std::get<I>(m_fields).readPresent(value, out) : void()), ...);
    }

    template <std::size_t... I>
    void absentAt(const std::array<bool, sizeof...(Fields)> &seen, T &out, std::index_sequence<I...>) const
    {
        ((seen[I] ? void() : std::get<I>(m_fields).readAbsent(out)), ...);
    }

    std::tuple<Fields...> m_fields;
    std::array<QString, sizeof...(Fields)> m_keys;
};

} // namespace detail

// A closed record: listed fields only; anything else in the object is dropped.
template <typename T, typename... Fields> Schema<T> record(Fields... fields)
{
    auto reader = std::make_shared<const detail::RecordReader<T, Fields...>>(std::make_tuple(std::move(fields)...));
    return Schema<T>(
        [reader](const QJsonValue &value) {
            if (!value.isObject()) {
                detail::failType("object", value);
            }
            T out {};
            reader->read(value.toObject(), out, [](const QString &, const QJsonValue &) {});
            return out;
        },
        [reader](const T &in) {
            QJsonObject object;
            reader->write(in, object);
            return QJsonValue(object);
        });
}

// An open record: listed fields are validated; unlisted ones are kept as they are in `extra`.
template <typename T, typename... Fields> Schema<T> openRecord(QJsonObject T::*extra, Fields... fields)
{
    auto reader = std::make_shared<const detail::RecordReader<T, Fields...>>(std::make_tuple(std::move(fields)...));
    return Schema<T>(
        [reader, extra](const QJsonValue &value) {
            if (!value.isObject()) {
                detail::failType("object", value);
            }
            T out {};
            reader->read(value.toObject(), out,
                [&out, extra](const QString &key, const QJsonValue &member) { (out.*extra).insert(key, member); });
            return out;
        },
        [reader, extra](const T &in) {
            QJsonObject object = in.*extra;
            reader->write(in, object);
            return QJsonValue(object);
        });
}

} // namespace kelo::schema
