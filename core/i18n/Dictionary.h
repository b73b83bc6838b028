#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelo::i18n {

// A flat table from dotted key ("chat.typing") to text.
using Dictionary = QHash<QString, QString>;
// Locale ("zh-CN", "en-US") to its dictionary.
using Resources = QHash<QString, Dictionary>;

inline constexpr char16_t kReferenceLocale[] = u"zh-CN";
inline constexpr char16_t kEnglishLocale[] = u"en-US";

// The locales the program carries a dictionary for.
QStringList SUPPORTED_LOCALES();

// The locale of a run: "en-US" for the "overseas" market region, "zh-CN" for every other region.
QString getInitialLocale(const QString &marketRegion);

// Reads a dictionary from JSON text: one object whose every value is a string. Anything else yields
// nothing and, when `error` is given, says what was wrong.
std::optional<Dictionary> parseDictionary(const QByteArray &json, QString *error = nullptr);

// The dictionaries compiled into the program, read once. A dictionary that cannot be read is
// reported as critical and left empty, so lookups fall back instead of failing.
const Resources &RESOURCES();

} // namespace kelo::i18n
