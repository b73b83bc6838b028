#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace kelo::devserver {

// Reading a request's JSON body and query with clear refusals: every failure throws an ApiError 400
// naming the field and what was wrong with it.
class JsonInput {
public:
    // An absent body reads as an empty object when `allowEmpty`; anything that is not a JSON object fails.
    static JsonInput fromBody(const QByteArray &body, bool allowEmpty = false);
    explicit JsonInput(QJsonObject object);

    const QJsonObject &object() const { return m_object; }
    bool has(const QString &field) const;

    // A text that is non-empty after trimming and at most maxChars long; returns it trimmed.
    QString requiredText(const QString &field, int maxChars = 200) const;
    // Absent or null gives nothing; otherwise as requiredText, except that an empty text gives nothing.
    std::optional<QString> optionalText(const QString &field, int maxChars = 200) const;
    qint64 requiredInteger(const QString &field, qint64 min, qint64 max) const;
    std::optional<qint64> optionalInteger(const QString &field, qint64 min, qint64 max) const;
    QJsonObject requiredObject(const QString &field) const;
    QJsonArray requiredArray(const QString &field, int maxItems) const;

private:
    QJsonObject m_object;
};

// Query parameters, read the same way.
QString requiredQueryText(const QUrlQuery &query, const QString &name, int maxChars = 200);
std::optional<QString> optionalQueryText(const QUrlQuery &query, const QString &name, int maxChars = 200);
std::optional<qint64> optionalQueryInteger(const QUrlQuery &query, const QString &name, qint64 min, qint64 max);

} // namespace kelo::devserver
