/*
 * Loads the locale dictionaries from files compiled into the program's Qt resources.
 * parseDictionary accepts only a flat JSON object of string values. RESOURCES reads every
 * supported locale once, on first use, and keeps the result for the rest of the run. A missing or
 * malformed file is logged as critical and yields an empty dictionary, so lookups fall back
 * instead of failing.
 */
#include "core/i18n/Dictionary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace kelo::i18n {

namespace {

Q_LOGGING_CATEGORY(lcI18n, "kelo.i18n")

QString dictionaryPath(const QString &locale)
{
    // For example, "en-US" maps to ":/kelo/i18n/en-US.json".
    return QStringLiteral(":/kelo/i18n/%1.json").arg(locale);
}

Dictionary loadBuiltIn(const QString &locale)
{
    QFile file(dictionaryPath(locale));
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcI18n) << "The dictionary" << locale << "is missing from the program";
        // An empty dictionary stands in for the missing file, so startup continues and lookups
        // fall back to the reference locale.
        return {};
    }
    QString error;
    std::optional<Dictionary> dictionary = parseDictionary(file.readAll(), &error);
    if (!dictionary) {
        qCCritical(lcI18n).noquote() << "The dictionary" << locale << "cannot be read:" << error;
        return {};
    }
    // Moving out of the optional avoids copying the whole table.
    return *std::move(dictionary);
}

} // namespace

QStringList SUPPORTED_LOCALES()
{
    // The reference locale comes first, followed by English.
    return {QString::fromUtf16(kReferenceLocale), QString::fromUtf16(kEnglishLocale)};
}

QString getInitialLocale(const QString &marketRegion)
{
    // The comparison is exact and case-sensitive, so "Overseas" or an empty region both yield
    // "zh-CN".
    return QString::fromUtf16(marketRegion == u"overseas" ? kEnglishLocale : kReferenceLocale);
}

std::optional<Dictionary> parseDictionary(const QByteArray &json, QString *error)
{
    // The error text is written only when the caller passed somewhere to put it.
    const auto fail = [error](const QString &why) -> std::optional<Dictionary> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The message names the byte offset in the input where parsing failed.
    if (parseError.error != QJsonParseError::NoError) {
        return fail(
            QStringLiteral("invalid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    }
    if (!document.isObject()) {
        return fail(QStringLiteral("the top level is not an object"));
    }
    const QJsonObject object = document.object();
    Dictionary dictionary;
    dictionary.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Parsing stops at the first value that is not a string, such as a nested object or a
        // number, and the whole dictionary is discarded.
        if (!it.value().isString()) {
            return fail(QStringLiteral("the value of \"%1\" is not a string").arg(it.key()));
        }
        dictionary.insert(it.key(), it.value().toString());
    }
    return dictionary;
}

const Resources &RESOURCES()
{
    // C++ initialises a function-local static once, even when first calls race on several threads,
    // so every later call returns the same table without reading the files again.
    static const Resources resources = [] {
        Resources loaded;
        for (const QString &locale : SUPPORTED_LOCALES()) {
            loaded.insert(locale, loadBuiltIn(locale));
        }
        return loaded;
    }();
    return resources;
}

} // namespace kelo::i18n
