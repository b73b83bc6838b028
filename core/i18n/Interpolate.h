#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kelo::i18n {

// Replaces every "{name}" (a name of ASCII letters, digits or underscores) with the text form of
// `values[name]`. A placeholder whose value is missing, undefined or null stays as written, braces
// included. One pass over the template: text that a value brings in is never expanded again.
QString interpolate(const QString &text, const QVariantMap &values = {});

// The names of the placeholders a text holds, e.g. {"count", "name"} for "{name} has {count}".
QSet<QString> placeholderNames(const QString &text);

// How a value reads inside a text: numbers without a trailing ".0", booleans as "true"/"false", lists
// joined with ",". This is the form a script would give with String(value).
QString valueText(const QVariant &value);

} // namespace kelo::i18n
