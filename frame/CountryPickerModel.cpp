/*
 * Exposes the picker entries to QML as a flat list model in section order. A locale or
 * allowed-code change rebuilds the named, sorted entries and then refilters. A query change only
 * refilters. A selection change reorders nothing, but signals the selected role for every row.
 * Each refilter resets the whole model and announces the new count.
 */
#include "CountryPickerModel.h"

namespace kelo::frame {

CountryPickerModel::CountryPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
    rebuildEntries();
}

int CountryPickerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CountryPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const CountryPickerEntry &entry = m_rows.at(index.row());
    switch (role) {
    case Iso2Role:
        return entry.row.iso2;
    case NameRole:
        return entry.row.name;
    case DialCodeRole:
        return entry.row.dialCode;
    case DisplayNameRole:
        return entry.displayName;
    case SectionKeyRole:
        return entry.sectionKey;
    case SelectedRole:
        // Selection compares dial codes, so every row sharing the selected code reports selected:
        // "1" marks both CA and US.
        return entry.row.dialCode == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CountryPickerModel::roleNames() const
{
    return {{Iso2Role, "iso2"}, {NameRole, "name"}, {DialCodeRole, "dialCode"}, {DisplayNameRole, "displayName"},
        {SectionKeyRole, "sectionKey"}, {SelectedRole, "selected"}};
}

void CountryPickerModel::setDisplayLocale(const QString &locale)
{
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    emit displayLocaleChanged();
    rebuildEntries();
}

void CountryPickerModel::setAllowedDialCodes(const QStringList &codes)
{
    if (codes == m_allowed) {
        return;
    }
    m_allowed = codes;
    emit allowedDialCodesChanged();
    rebuildEntries();
}

void CountryPickerModel::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    emit queryChanged();
    refilter();
}

void CountryPickerModel::setSelectedAreaCode(const QString &code)
{
    if (code == m_selected) {
        return;
    }
    m_selected = code;
    emit selectedAreaCodeChanged();
    if (!m_rows.isEmpty()) {
        // Only the selected role can change, so one range covering all rows avoids a reset. With
        // no rows there is no valid range to signal.
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    }
}

// Out-of-range rows, including -1, give an empty map.
QVariantMap CountryPickerModel::entryAt(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return {};
    }
    const CountryPickerEntry &entry = m_rows.at(row);
    return {{QStringLiteral("iso2"), entry.row.iso2}, {QStringLiteral("name"), entry.row.name},
        {QStringLiteral("dialCode"), entry.row.dialCode}, {QStringLiteral("displayName"), entry.displayName},
        {QStringLiteral("sectionKey"), entry.sectionKey}};
}

// Collapses runs of equal keys; m_rows is grouped by section, so each key appears once.
QStringList CountryPickerModel::sectionKeys() const
{
    QStringList keys;
    for (const CountryPickerEntry &entry : m_rows) {
        if (keys.isEmpty() || keys.last() != entry.sectionKey) {
            keys.append(entry.sectionKey);
        }
    }
    return keys;
}

void CountryPickerModel::rebuildEntries()
{
    // An empty allowed list means no restriction, not an empty picker.
    m_entries = buildCountryPickerEntries(
        m_locale, m_allowed.isEmpty() ? std::nullopt : std::optional<QStringList>(m_allowed));
    refilter();
}

void CountryPickerModel::refilter()
{
    // A full reset rather than row moves, since a search and its regrouping can reorder
    // everything. countChanged follows only after the reset has ended.
    beginResetModel();
    m_rows.clear();
    for (const CountryPickerSection &section :
        buildCountryPickerSections(filterCountryPickerEntries(m_entries, m_query), m_locale)) {
        m_rows.append(section.entries);
    }
    endResetModel();
    emit countChanged();
}

} // namespace kelo::frame
