/*
 * Tests the country dial-code tables and the picker built on them. isoCodes flattens picker
 * entries to their region codes in order, so most checks can compare lists or sets of codes. The
 * tests cover table consistency, shared dial codes, per-locale display names and section grouping,
 * query filtering and CountryPickerModel. buildCountryPickerEntries produces the entries,
 * buildCountryPickerSections groups them, and filterCountryPickerEntries narrows them. The model
 * wraps the same steps behind a locale, a query and a selected area code.
 */
#include "frame/CountryCodes.h"
#include "frame/CountryPickerModel.h"

#include <QSet>
#include <QTest>

using namespace kelo::frame;

namespace {

// Keeps the entries' order, so callers can check sorting and section order as well as membership.
QStringList isoCodes(const QList<CountryPickerEntry> &entries)
{
    QStringList out;
    for (const CountryPickerEntry &entry : entries) {
        out.append(entry.row.iso2);
    }
    return out;
}

} // namespace

class TstCountryPicker : public QObject {
    Q_OBJECT

private slots:
    void tablesCoverTheSameRegions()
    {
        // Every row needs a two-letter code, a real name distinct from that code, and a dial code
        // of one to four characters. Putting the codes in a set catches duplicate regions, since
        // the set size must still be 230.
        const auto &rows = COUNTRY_DIAL_CODES();
        QCOMPARE(rows.size(), 230);
        QSet<QString> dialRegions;
        for (const CountryDialCode &row : rows) {
            QVERIFY2(row.iso2.size() == 2, qPrintable(row.iso2));
            QVERIFY2(!row.name.isEmpty() && row.name != row.iso2, qPrintable(row.iso2));
            QVERIFY2(row.dialCode.size() >= 1 && row.dialCode.size() <= 4, qPrintable(row.dialCode));
            dialRegions.insert(row.iso2);
        }
        QCOMPARE(dialRegions.size(), 230);

        // The zh-CN order list must name exactly the same 230 regions as the dial table, grouped
        // under 21 initials.
        QCOMPARE(COUNTRY_NAMES_ZH_CN_GROUPS().size(), 21);
        QCOMPARE(COUNTRY_NAMES_ZH_CN_ORDER().size(), 230);
        const QSet<QString> zhRegions(COUNTRY_NAMES_ZH_CN_ORDER().cbegin(), COUNTRY_NAMES_ZH_CN_ORDER().cend());
        QCOMPARE(zhRegions, dialRegions);
        QCOMPARE(COUNTRY_NAMES_ZH_CN().value("AL"), QStringLiteral("阿尔巴尼亚"));
        QCOMPARE(COUNTRY_NAMES_ZH_CN().value("CN"), QStringLiteral("中国大陆"));
        // US files under M in the zh-CN index. This shows that zh-CN sections follow the Chinese
        // name's initial rather than the region code.
        QCOMPARE(COUNTRY_PINYIN_INITIALS_ZH_CN().value("US"), QStringLiteral("M"));
    }

    void sharedDialCodes()
    {
        // Groups region codes by dial code. Only codes held by more than one region end up in
        // shared, and exactly three do.
        QMultiHash<QString, QString> byCode;
        for (const CountryDialCode &row : COUNTRY_DIAL_CODES()) {
            byCode.insert(row.dialCode, row.iso2);
        }
        QSet<QString> shared;
        for (const QString &code : byCode.uniqueKeys()) {
            if (byCode.count(code) > 1) {
                shared.insert(code);
            }
        }
        QCOMPARE(shared, (QSet<QString> {"1", "247", "64"}));
        // The "1" group is checked in full: exactly Canada and the United States.
        const QStringList one = byCode.values("1");
        QCOMPARE(QSet<QString>(one.cbegin(), one.cend()), (QSet<QString> {"CA", "US"}));
    }

    void zhCnSectionZKeepsTheTableOrder()
    {
        // zh-CN has no "#" section: the 21 sections run from A to Z, matching the 21 groups in the
        // table.
        const auto entries = buildCountryPickerEntries("zh-CN");
        const auto sections = buildCountryPickerSections(entries, "zh-CN");
        QCOMPARE(sections.size(), 21);
        QCOMPARE(sections.first().key, QStringLiteral("A"));
        QCOMPARE(sections.last().key, QStringLiteral("Z"));
        const QStringList z = isoCodes(sections.last().entries);
        // The last four Z entries must appear in the order the zh-CN order table gives them. The
        // check fails if the builder re-sorts entries within a section.
        QCOMPARE(z.mid(z.size() - 4), (QStringList {"MO", "CN", "TW", "HK"}));
        QCOMPARE(sections.first().entries.first().displayName, QStringLiteral("阿尔巴尼亚"));
    }

    void enUsNamesAndSections()
    {
        const auto entries = buildCountryPickerEntries("en-US");
        QCOMPARE(entries.size(), 230);
        QHash<QString, CountryPickerEntry> byIso;
        for (const CountryPickerEntry &entry : entries) {
            byIso.insert(entry.row.iso2, entry);
        }
        // The en-US display names for these four regions override the table name. TW also has to
        // land in section T under its display name.
        QCOMPARE(byIso.value("CN").displayName, QStringLiteral("China mainland"));
        QCOMPARE(byIso.value("HK").displayName, QStringLiteral("Hong Kong (China)"));
        QCOMPARE(byIso.value("MO").displayName, QStringLiteral("Macao (China)"));
        QCOMPARE(byIso.value("TW").displayName, QStringLiteral("Taiwan (China)"));
        QCOMPARE(byIso.value("TW").sectionKey, QStringLiteral("T"));
        // Sorted by display name: Afghanistan first, and China mainland before Hong Kong before the US.
        const QStringList order = isoCodes(entries);
        QCOMPARE(order.first(), QStringLiteral("AF"));
        QVERIFY(order.indexOf("CN") < order.indexOf("HK"));
        QVERIFY(order.indexOf("HK") < order.indexOf("US"));
        QVERIFY(order.indexOf("TW") > order.indexOf("HK"));
        // Builds the expected key order by sorting the letters and appending "#" at the end if it
        // is present. The actual keys must match it exactly.
        const auto sections = buildCountryPickerSections(entries, "en-US");
        QStringList keys;
        for (const auto &section : sections) {
            keys.append(section.key);
        }
        QStringList sorted = keys;
        sorted.removeAll("#");
        std::sort(sorted.begin(), sorted.end());
        if (keys.contains("#")) {
            sorted.append("#");
        }
        QCOMPARE(keys, sorted);
    }

    void hashSectionGoesLast()
    {
        // A name that starts with no Latin letter (the Åland style) falls into "#", after "Z".
        QList<CountryPickerEntry> entries {
            {{"XA", "Zeta", "999"}, "Zeta", "Z"},
            {{"XB", "Ōmega", "998"}, "Ōmega", "#"},
            {{"XC", "Alpha", "997"}, "Alpha", "A"},
        };
        const auto sections = buildCountryPickerSections(entries, "en-US");
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections.at(0).key, QStringLiteral("A"));
        QCOMPARE(sections.at(1).key, QStringLiteral("Z"));
        QCOMPARE(sections.at(2).key, QStringLiteral("#"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("mustFind");
        // A maxCount of -1 leaves only the mustFind check. That suits queries whose letters may
        // also occur inside other names.
        QTest::addColumn<int>("maxCount"); // -1: no bound

        QTest::newRow("+852 finds Hong Kong") << "en-US"
                                              << "+852" << QStringList {"HK"} << 1;
        QTest::newRow("blank query keeps all") << "en-US"
                                               << "   " << QStringList {"CN", "US"} << -1;
        // The display names read "Hong Kong (China)" and "Macao (China)", so finding them here
        // shows that search also looks at the row's table name. The count of 2 rules out any other
        // match.
        QTest::newRow("English name searched behind an override")
            << "en-US"
            << "special administrative" << QStringList {"HK", "MO"} << 2;
        QTest::newRow("region code, any case") << "en-US"
                                               << "kz" << QStringList {"KZ"} << -1;
        // "+247" matches by dial code, with the plus ignored. Two regions share that code, so both
        // must come back and nothing else.
        QTest::newRow("dial code shared by two") << "en-US"
                                                 << "+247" << QStringList {"AC", "SH"} << 2;
        QTest::newRow("Chinese name in zh-CN") << "zh-CN"
                                               << "香港" << QStringList {"HK"} << 1;
        QTest::newRow("English name in zh-CN") << "zh-CN"
                                               << "Pitcairn" << QStringList {"PN"} << 1;
        QTest::newRow("nothing matches") << "en-US"
                                         << "zzzqqq" << QStringList {} << 0;
    }

    void search()
    {
        QFETCH(QString, locale);
        QFETCH(QString, query);
        QFETCH(QStringList, mustFind);
        QFETCH(int, maxCount);
        // Each row builds fresh entries for its own locale before filtering. An empty mustFind
        // combined with a maxCount of 0 asserts an empty result.
        const QStringList found = isoCodes(filterCountryPickerEntries(buildCountryPickerEntries(locale), query));
        for (const QString &iso : mustFind) {
            QVERIFY2(found.contains(iso), qPrintable(iso + " missing from " + found.join(',')));
        }
        if (maxCount >= 0) {
            QCOMPARE(found.size(), maxCount);
        }
    }

    void allowedDialCodesRestrict()
    {
        // The second argument keeps only rows whose dial code is in the list, so "86" and "852"
        // leave exactly two regions.
        const QStringList codes = isoCodes(buildCountryPickerEntries("en-US", QStringList {"86", "852"}));
        QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()), (QSet<QString> {"CN", "HK"}));
    }

    void model()
    {
        CountryPickerModel model;
        model.setDisplayLocale("en-US");
        // Selection goes by dial code, not by region. Selecting "1" therefore marks every row that
        // shares it.
        model.setSelectedAreaCode("1");
        QCOMPARE(model.count(), 230);
        int selected = 0;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.data(model.index(i), CountryPickerModel::SelectedRole).toBool()) {
                ++selected;
            }
        }
        QCOMPARE(selected, 2); // Canada and the United States share "1"

        model.setQuery("+852");
        QCOMPARE(model.count(), 1);
        // entryAt returns a map keyed by field name, here "iso2" and "displayName".
        QCOMPARE(model.entryAt(0).value("iso2").toString(), QStringLiteral("HK"));
        QCOMPARE(model.entryAt(0).value("displayName").toString(), QStringLiteral("Hong Kong (China)"));

        model.setQuery("no such place");
        QCOMPARE(model.count(), 0);

        // The query is cleared before the locale switch, so the zh-CN section keys cover all rows
        // and not a filtered subset.
        model.setQuery("");
        model.setDisplayLocale("zh-CN");
        const QStringList keys = model.sectionKeys();
        QCOMPARE(keys.size(), 21);
        QCOMPARE(keys.last(), QStringLiteral("Z"));
    }
};

QTEST_GUILESS_MAIN(TstCountryPicker)
#include "tst_country_picker.moc"
