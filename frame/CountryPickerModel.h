#pragma once

#include "frame/CountryCodes.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace kelo::frame {

// The picker's list for QML: the entries of the display locale, searched, in section order. A view
// groups them by the `sectionKey` role. Rebuilt when the locale, the allowed codes or the query change.
class CountryPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayLocale READ displayLocale WRITE setDisplayLocale NOTIFY displayLocaleChanged)
    Q_PROPERTY(
        QStringList allowedDialCodes READ allowedDialCodes WRITE setAllowedDialCodes NOTIFY allowedDialCodesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString selectedAreaCode READ selectedAreaCode WRITE setSelectedAreaCode NOTIFY selectedAreaCodeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { Iso2Role = Qt::UserRole + 1, NameRole, DialCodeRole, DisplayNameRole, SectionKeyRole, SelectedRole };

    explicit CountryPickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString displayLocale() const { return m_locale; }
    void setDisplayLocale(const QString &locale);
    // Empty means every dial code.
    QStringList allowedDialCodes() const { return m_allowed; }
    void setAllowedDialCodes(const QStringList &codes);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString selectedAreaCode() const { return m_selected; }
    void setSelectedAreaCode(const QString &code);
    int count() const { return int(m_rows.size()); }

    // The entry at `row` as the picker's onSelect receives it: iso2, name, dialCode, displayName,
    // sectionKey.
    Q_INVOKABLE QVariantMap entryAt(int row) const;
    // The section keys in order, for the view's index.
    Q_INVOKABLE QStringList sectionKeys() const;

signals:
    void displayLocaleChanged();
    void allowedDialCodesChanged();
    void queryChanged();
    void selectedAreaCodeChanged();
    void countChanged();

private:
    void rebuildEntries();
    void refilter();

    QString m_locale = QStringLiteral("en-US");
    QStringList m_allowed;
    QString m_query;
    QString m_selected;
    QList<CountryPickerEntry> m_entries; // for the locale and allowed codes
    QList<CountryPickerEntry> m_rows; // searched, in section order
};

} // namespace kelo::frame
