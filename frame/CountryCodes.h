#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The country and region tables of the sign-in picker, and the picker's list rules.
namespace kelo::frame {

struct CountryDialCode {
    QString iso2; // two-letter region code
    QString name; // English name, for display fallback and search
    QString dialCode; // 1 to 4 digits, no "+"
};

// 230 rows; the stored order carries no meaning (both display paths sort).
const QList<CountryDialCode> &COUNTRY_DIAL_CODES();

struct CountryNameGroup {
    QString initial; // the pinyin initial of the Chinese names
    QList<std::pair<QString, QString>> names; // (iso2, Chinese name), in display order
};
// The zh-CN display order: 21 groups, 230 names.
const QList<CountryNameGroup> &COUNTRY_NAMES_ZH_CN_GROUPS();
// Derived from the groups: iso2 -> Chinese name, and the iso2 codes in group order.
const QHash<QString, QString> &COUNTRY_NAMES_ZH_CN();
const QStringList &COUNTRY_NAMES_ZH_CN_ORDER();
const QHash<QString, QString> &COUNTRY_PINYIN_INITIALS_ZH_CN();
// English display names that replace the table's for CN, HK, MO and TW outside zh-CN.
const QHash<QString, QString> &COUNTRY_NAME_OVERRIDES_EN();

struct CountryPickerEntry {
    CountryDialCode row;
    QString displayName;
    QString sectionKey; // "A".."Z" or "#"
};

struct CountryPickerSection {
    QString key;
    QList<CountryPickerEntry> entries;
};

// Every row with its display name and section, sorted for `displayLocale`, restricted to
// `allowedDialCodes` when given.
QList<CountryPickerEntry> buildCountryPickerEntries(
    const QString &displayLocale, const std::optional<QStringList> &allowedDialCodes = std::nullopt);
// The rows whose display name, English name, region code, dial code or "+" dial code contain the
// trimmed, lower-cased query; an empty query keeps every row.
QList<CountryPickerEntry> filterCountryPickerEntries(const QList<CountryPickerEntry> &entries, const QString &query);
// Rows grouped by section key in their order; sections sorted by key, "#" last.
QList<CountryPickerSection> buildCountryPickerSections(
    const QList<CountryPickerEntry> &entries, const QString &displayLocale);

// The region's name in a locale, or nothing when the platform has none for it. Cached per locale.
std::optional<QString> localizedRegionName(const QString &iso2, const QString &locale);

} // namespace kelo::frame
