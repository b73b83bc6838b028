/*
 * Parses two packed text tables once into cached lists, then builds the sign-in country picker's
 * rows from them. Each accessor keeps its result in a function-local static, so the first call
 * parses and later calls return the same object. The zh-CN name hash, order list and initials hash
 * are all derived from the parsed groups. buildCountryPickerEntries names and sorts every
 * dial-code row for a locale, filterCountryPickerEntries narrows that list by a search text, and
 * buildCountryPickerSections groups the result by section key. For zh-CN the Chinese table
 * supplies names, order and initials; for any other locale English names are sorted with a
 * collator.
 */
#include "CountryCodes.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace kelo::frame {

namespace {

// Region and dial code; the English name comes from the named rows below or the platform's
// English region names.
constexpr const char *kDialCodes
    = "CA 1,US 1,BS 1242,BB 1246,AI 1264,AG 1268,VG 1284,VI 1340,KY 1345,BM 1441,GD 1473,TC 1649,JM 1658,MS 1664,"
      "MP 1670,GU 1671,AS 1684,SX 1721,LC 1758,DM 1767,VC 1784,PR 1787,DO 1809,TT 1868,KN 1869,EG 20,SS 211,MA 212,"
      "DZ 213,TN 216,LY 218,GM 220,SN 221,MR 222,ML 223,GN 224,CI 225,BF 226,NE 227,TG 228,BJ 229,MU 230,LR 231,"
      "SL 232,GH 233,NG 234,TD 235,CF 236,CM 237,CV 238,ST 239,GQ 240,GA 241,CG 242,CD 243,AO 244,GW 245,AC 247,"
      "SH 247,SC 248,SD 249,RW 250,ET 251,SO 252,DJ 253,KE 254,TZ 255,UG 256,BI 257,MZ 258,ZM 260,MG 261,RE 262,"
      "ZW 263,NA 264,MW 265,LS 266,BW 267,SZ 268,KM 269,ZA 27,ER 291,AW 297,FO 298,GL 299,GR 30,NL 31,BE 32,FR 33,"
      "ES 34,GI 350,PT 351,LU 352,IE 353,IS 354,AL 355,MT 356,CY 357,FI 358,BG 359,HU 36,LT 370,LV 371,EE 372,"
      "MD 373,AM 374,BY 375,AD 376,MC 377,SM 378,UA 380,RS 381,ME 382,HR 385,SI 386,BA 387,MK 389,IT 39,RO 40,"
      "CH 41,CZ 420,SK 421,LI 423,AT 43,GB 44,DK 45,SE 46,NO 47,PL 48,DE 49,FK 500,BZ 501,GT 502,SV 503,HN 504,"
      "NI 505,CR 506,PA 507,PM 508,HT 509,PE 51,MX 52,CU 53,AR 54,BR 55,CL 56,CO 57,VE 58,GP 590,BO 591,GY 592,"
      "EC 593,GF 594,PY 595,MQ 596,SR 597,UY 598,CW 599,MY 60,AU 61,ID 62,PH 63,NZ 64,PN 64,SG 65,TH 66,TP 670,"
      "NF 672,BN 673,NR 674,PG 675,TO 676,SB 677,VU 678,FJ 679,PW 680,WF 681,CK 682,NU 683,WS 685,KI 686,NC 687,"
      "TV 688,PF 689,TK 690,FM 691,MH 692,RU 7,KZ 997,JP 81,KR 82,VN 84,KP 850,HK 852,MO 853,KH 855,LA 856,CN 86,"
      "BD 880,TW 886,TR 90,IN 91,PK 92,AF 93,LK 94,MM 95,MV 960,LB 961,JO 962,SY 963,IQ 964,KW 965,SA 966,YE 967,"
      "OM 968,PS 970,AE 971,IL 972,BH 973,QA 974,BT 975,MN 976,NP 977,IR 98,TJ 992,TM 993,AZ 994,GE 995,KG 996,"
      "UZ 998";

// Names that take precedence over the platform's region names in englishName; built on first call
// and shared by every later call.
const QHash<QString, QString> &namedRows()
{
    static const QHash<QString, QString> names {
        {QStringLiteral("CN"), QStringLiteral("China")},
        {QStringLiteral("US"), QStringLiteral("United States of America")},
        {QStringLiteral("AC"), QStringLiteral("Ascension Island")},
        {QStringLiteral("SH"), QStringLiteral("Saint Helena")},
        {QStringLiteral("PN"), QStringLiteral("Pitcairn Islands")},
        {QStringLiteral("TP"), QStringLiteral("Timor-Leste")},
        {QStringLiteral("RU"), QStringLiteral("Russian Federation")},
        {QStringLiteral("KZ"), QStringLiteral("Kazakhstan")},
        {QStringLiteral("HK"), QStringLiteral("China, Hong Kong Special Administrative Region")},
        {QStringLiteral("MO"), QStringLiteral("China, Macao Special Administrative Region")},
        {QStringLiteral("TW"), QStringLiteral("Taiwan Province of China")},
    };
    return names;
}

// Looks the code up in the named rows first, then asks QLocale. A code QLocale cannot map comes
// back unchanged, so an unknown "XX" gets the name "XX" rather than an empty one.
QString englishName(const QString &iso2)
{
    const auto named = namedRows().constFind(iso2);
    if (named != namedRows().constEnd()) {
        return *named;
    }
    const QLocale::Territory territory = QLocale::codeToTerritory(iso2);
    return territory == QLocale::AnyTerritory ? iso2 : QLocale::territoryToString(territory);
}

// "initial:ISO name,ISO name;..." in zh-CN display order.
const char16_t *const kZhGroups
    = u"A:AL 阿尔巴尼亚,DZ 阿尔及利亚,AF 阿富汗,AR 阿根廷,AE 阿联酋,AW 阿鲁巴,OM 阿曼,AZ 阿塞拜疆,AC 阿森松岛,"
      u"EG 埃及,ET 埃塞俄比亚,IE 爱尔兰,EE 爱沙尼亚,AD 安道尔,AO 安哥拉,AI 安圭拉,AG 安提瓜和巴布达,AT 奥地利,"
      u"AU 澳大利亚;"
      u"B:BB 巴巴多斯,PG 巴布亚新几内亚,BS 巴哈马,PK 巴基斯坦,PY 巴拉圭,PS 巴勒斯坦,BH 巴林,PA 巴拿马,BR 巴西,"
      u"BY 白俄罗斯,BM 百慕大,BG 保加利亚,MP 北马里亚纳群岛,MK 北马其顿,BJ 贝宁,BE 比利时,IS 冰岛,PR 波多黎各,"
      u"PL 波兰,BA 波斯尼亚和黑塞哥维那,BO 玻利维亚,BZ 伯利兹,BW 博茨瓦纳,BT 不丹,BF 布基纳法索,BI 布隆迪;"
      u"C:KP 朝鲜,GQ 赤道几内亚;"
      u"D:DK 丹麦,DE 德国,TP 东帝汶,TG 多哥,DO 多米尼加共和国,DM 多米尼克;"
      u"E:RU 俄罗斯,EC 厄瓜多尔,ER 厄立特里亚;"
      u"F:FR 法国,FO 法罗群岛,PF 法属波利尼西亚,GF 法属圭亚那,PH 菲律宾,FJ 斐济,FI 芬兰,CV 佛得角,FK 福克兰群岛;"
      u"G:GM 冈比亚,CG 刚果（布）,CD 刚果（金）,CO 哥伦比亚,CR 哥斯达黎加,GD 格林纳达,GL 格陵兰,GE 格鲁吉亚,CU 古巴,"
      u"GP 瓜德罗普,GU 关岛,GY 圭亚那;"
      u"H:KZ 哈萨克斯坦,HT 海地,KR 韩国,NL 荷兰,SX 荷属圣马丁,ME 黑山,HN 洪都拉斯;"
      u"J:KI 基里巴斯,DJ 吉布提,KG 吉尔吉斯斯坦,GN 几内亚,GW 几内亚比绍,CA 加拿大,GH 加纳,GA 加蓬,KH 柬埔寨,CZ 捷克,"
      u"ZW 津巴布韦;"
      u"K:CM 喀麦隆,QA 卡塔尔,KY 开曼群岛,KM 科摩罗,CI 科特迪瓦,KW 科威特,HR 克罗地亚,KE 肯尼亚,CK 库克群岛,CW 库拉索;"
      u"L:LV 拉脱维亚,LS 莱索托,LA 老挝,LB 黎巴嫩,LT 立陶宛,LR 利比里亚,LY 利比亚,LI 列支敦士登,RE 留尼汪,LU 卢森堡,"
      u"RW 卢旺达,RO 罗马尼亚;"
      u"M:MG 马达加斯加,MV 马尔代夫,MT 马耳他,MW 马拉维,MY 马来西亚,ML 马里,MH 马绍尔群岛,MQ 马提尼克,MU 毛里求斯,"
      u"MR 毛里塔尼亚,US 美国,AS 美属萨摩亚,VI 美属维尔京群岛,MN 蒙古,MS 蒙特塞拉特,BD 孟加拉国,PE 秘鲁,"
      u"FM 密克罗尼西亚,MM 缅甸,MD 摩尔多瓦,MA 摩洛哥,MC 摩纳哥,MZ 莫桑比克,MX 墨西哥;"
      u"N:NA 纳米比亚,ZA 南非,SS 南苏丹,NR 瑙鲁,NI 尼加拉瓜,NP 尼泊尔,NE 尼日尔,NG 尼日利亚,NU 纽埃,NO 挪威,NF "
      u"诺福克岛;"
      u"P:PW 帕劳,PN 皮特凯恩群岛,PT 葡萄牙;"
      u"R:JP 日本,SE 瑞典,CH 瑞士;"
      u"S:SV 萨尔瓦多,WS 萨摩亚,RS 塞尔维亚,SL 塞拉利昂,SN 塞内加尔,CY 塞浦路斯,SC 塞舌尔,SA 沙特阿拉伯,"
      u"ST 圣多美和普林西比,SH 圣赫勒拿,KN 圣基茨和尼维斯,LC 圣卢西亚,SM 圣马力诺,PM 圣皮埃尔和密克隆,"
      u"VC 圣文森特和格林纳丁斯,LK 斯里兰卡,SK 斯洛伐克,SI 斯洛文尼亚,SZ 斯威士兰,SD 苏丹,SR 苏里南,SB 所罗门群岛,"
      u"SO 索马里;"
      u"T:TJ 塔吉克斯坦,TH 泰国,TZ 坦桑尼亚,TO 汤加,TC 特克斯和凯科斯群岛,TT 特立尼达和多巴哥,TN 突尼斯,TV 图瓦卢,"
      u"TR 土耳其,TM 土库曼斯坦,TK 托克劳;"
      u"W:WF 瓦利斯和富图纳,VU 瓦努阿图,GT 危地马拉,VE 委内瑞拉,BN 文莱,UG 乌干达,UA 乌克兰,UY 乌拉圭,UZ 乌兹别克斯坦;"
      u"X:ES 西班牙,GR 希腊,SG 新加坡,NC 新喀里多尼亚,NZ 新西兰,HU 匈牙利,SY 叙利亚;"
      u"Y:JM 牙买加,AM 亚美尼亚,YE 也门,IQ 伊拉克,IR 伊朗,IL 以色列,IT 意大利,IN 印度,ID 印度尼西亚,GB 英国,"
      u"VG 英属维尔京群岛,JO 约旦,VN 越南;"
      u"Z:ZM 赞比亚,TD 乍得,GI 直布罗陀,CL 智利,CF 中非,MO 中国澳门,CN 中国大陆,TW 中国台湾,HK 中国香港";

// A collator for the locale string that ignores case, so names differing only in case compare
// equal instead of being ordered by case. It is used both for entry names and for section keys.
QCollator collatorFor(const QString &locale)
{
    QCollator collator {QLocale(locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Only the exact string "zh-CN" selects the Chinese path; "zh_CN" or "zh-Hans" take the English
// path.
bool isZhCn(const QString &locale)
{
    return locale == QLatin1String("zh-CN");
}

} // namespace

// Splits the table at commas into items and each item at its space: "BS 1242" gives iso2 "BS",
// dial code "1242" and the name from englishName. Rows keep the string's order. Several rows share
// a dial code (CA and US both have "1"), so a dial code alone does not identify a row.
const QList<CountryDialCode> &COUNTRY_DIAL_CODES()
{
    static const QList<CountryDialCode> rows = [] {
        QList<CountryDialCode> out;
        for (const QString &item : QString::fromLatin1(kDialCodes).split(QLatin1Char(','))) {
            const QStringList parts = item.split(QLatin1Char(' '));
            out.append({parts.at(0), englishName(parts.at(0)), parts.at(1)});
        }
        return out;
    }();
    return rows;
}

// Splits the Chinese table at ';' into groups, and each group at its first ':' into the initial
// and its list. For "R:JP …,SE …,CH …" the initial is "R" and the pairs start with JP, SE and CH.
// Groups and names keep their written order, which the zh-CN path uses as display order.
const QList<CountryNameGroup> &COUNTRY_NAMES_ZH_CN_GROUPS()
{
    static const QList<CountryNameGroup> groups = [] {
        QList<CountryNameGroup> out;
        for (const QString &groupText : QString::fromUtf16(kZhGroups).split(QLatin1Char(';'))) {
            CountryNameGroup group;
            group.initial = groupText.section(QLatin1Char(':'), 0, 0);
            for (const QString &pair : groupText.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
                // section(' ', 1) takes everything after the first space, so a name that itself
                // contains spaces stays whole.
                group.names.append({pair.section(QLatin1Char(' '), 0, 0), pair.section(QLatin1Char(' '), 1)});
            }
            out.append(group);
        }
        return out;
    }();
    return groups;
}

// Code to Chinese name across all groups; if a code appeared twice, the later group's name would
// win because insert replaces.
const QHash<QString, QString> &COUNTRY_NAMES_ZH_CN()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        for (const CountryNameGroup &group : COUNTRY_NAMES_ZH_CN_GROUPS()) {
            for (const auto &[iso2, name] : group.names) {
                out.insert(iso2, name);
            }
        }
        return out;
    }();
    return names;
}

// The codes in group order; a code's index here is the rank used to sort zh-CN entries.
const QStringList &COUNTRY_NAMES_ZH_CN_ORDER()
{
    static const QStringList order = [] {
        QStringList out;
        for (const CountryNameGroup &group : COUNTRY_NAMES_ZH_CN_GROUPS()) {
            for (const auto &pair : group.names) {
                out.append(pair.first);
            }
        }
        return out;
    }();
    return order;
}

// Code to its group's initial, which becomes the section key of zh-CN entries.
const QHash<QString, QString> &COUNTRY_PINYIN_INITIALS_ZH_CN()
{
    static const QHash<QString, QString> initials = [] {
        QHash<QString, QString> out;
        for (const CountryNameGroup &group : COUNTRY_NAMES_ZH_CN_GROUPS()) {
            for (const auto &pair : group.names) {
                out.insert(pair.first, group.initial);
            }
        }
        return out;
    }();
    return initials;
}

// Replacements for the table's English names; on every non-zh-CN locale they are checked before
// any platform name is looked up.
const QHash<QString, QString> &COUNTRY_NAME_OVERRIDES_EN()
{
    static const QHash<QString, QString> overrides {
        {QStringLiteral("CN"), QStringLiteral("China mainland")},
        {QStringLiteral("HK"), QStringLiteral("Hong Kong (China)")},
        {QStringLiteral("MO"), QStringLiteral("Macao (China)")},
        {QStringLiteral("TW"), QStringLiteral("Taiwan (China)")},
    };
    return overrides;
}

std::optional<QString> localizedRegionName(const QString &iso2, const QString &locale)
{
    // The platform names regions in English only; for any other language there is no formatter
    // and the caller falls back to the table's English names. The answer is kept per locale.
    static QHash<QString, bool> hasFormatter;
    // Each distinct locale string is parsed once. The test only asks whether QLocale parses it to
    // the English language, so "en-GB" and "en-US" both get platform names, while "fr-FR" gets
    // nothing.
    auto found = hasFormatter.find(locale);
    if (found == hasFormatter.end()) {
        found = hasFormatter.insert(locale, QLocale(locale).language() == QLocale::English);
    }
    if (!*found) {
        return std::nullopt;
    }
    // Even for English, a code the platform cannot map yields nothing, and the caller keeps the
    // table's English name.
    const QLocale::Territory territory = QLocale::codeToTerritory(iso2);
    if (territory == QLocale::AnyTerritory) {
        return std::nullopt;
    }
    return QLocale::territoryToString(territory);
}

QList<CountryPickerEntry> buildCountryPickerEntries(
    const QString &displayLocale, const std::optional<QStringList> &allowedDialCodes)
{
    QList<CountryPickerEntry> entries;
    entries.reserve(COUNTRY_DIAL_CODES().size());
    // Each row takes its Chinese name (the English name if the code is absent) and its group
    // initial as section key ("#" if absent), then all rows are ordered by the Chinese table's
    // order.
    if (isZhCn(displayLocale)) {
        const QStringList &order = COUNTRY_NAMES_ZH_CN_ORDER();
        for (const CountryDialCode &row : COUNTRY_DIAL_CODES()) {
            entries.append({row, COUNTRY_NAMES_ZH_CN().value(row.iso2, row.name),
                COUNTRY_PINYIN_INITIALS_ZH_CN().value(row.iso2, QStringLiteral("#"))});
        }
        // A code missing from the order ranks as order.size(), after every listed code; the stable
        // sort keeps such rows in table order. indexOf is a linear search, run for each
        // comparison.
        const auto rank = [&order](const CountryPickerEntry &entry) {
            const qsizetype at = order.indexOf(entry.row.iso2);
            return at < 0 ? order.size() : at;
        };
        std::stable_sort(entries.begin(), entries.end(),
            [&rank](const CountryPickerEntry &a, const CountryPickerEntry &b) { return rank(a) < rank(b); });
    } else {
        // Name precedence outside zh-CN: a fixed override, then the platform name when the locale
        // is English, then the table's English name.
        for (const CountryDialCode &row : COUNTRY_DIAL_CODES()) {
            QString display = COUNTRY_NAME_OVERRIDES_EN().value(row.iso2);
            if (display.isEmpty()) {
                display = localizedRegionName(row.iso2, displayLocale).value_or(row.name);
            }
            // The key is the uppercased first character of the trimmed name if it lies in A to Z,
            // else "#". Thus "united…" goes to "U", while a name starting with an accented capital
            // goes to "#". An empty name also gives "#", since a null QChar is below 'A'. The
            // stored display name stays untrimmed.
            const QString trimmed = display.trimmed();
            const QChar first = trimmed.isEmpty() ? QChar() : trimmed.at(0).toUpper();
            const bool latin = first >= QLatin1Char('A') && first <= QLatin1Char('Z');
            entries.append({row, display, latin ? QString(first) : QStringLiteral("#")});
        }
        // Sorted by the collator on the display name; the sort is stable, so rows with equal names
        // keep table order.
        const QCollator collator = collatorFor(displayLocale);
        std::stable_sort(entries.begin(), entries.end(),
            [&collator](const auto &a, const auto &b) { return collator.compare(a.displayName, b.displayName) < 0; });
    }
    // The filter runs after sorting and matches dial codes exactly as strings without "+": an
    // allowed "1" keeps both CA and US. A present but empty list removes every row.
    if (allowedDialCodes) {
        entries.removeIf([&allowedDialCodes](const CountryPickerEntry &entry) {
            return !allowedDialCodes->contains(entry.row.dialCode);
        });
    }
    return entries;
}

QList<CountryPickerEntry> filterCountryPickerEntries(const QList<CountryPickerEntry> &entries, const QString &query)
{
    // Trimmed and lower-cased; an empty or all-space query returns the input list unchanged.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) {
        return entries;
    }
    QList<CountryPickerEntry> out;
    for (const CountryPickerEntry &entry : entries) {
        // All fields are joined with spaces and searched as one lower-cased string, so a needle
        // can span fields. "+44" hits GB through "+44", and "bs 1242" matches across the code and
        // the dial code. "+4" matches every dial code beginning with 4.
        const QString haystack = QStringList {entry.displayName, entry.row.name, entry.row.iso2, entry.row.dialCode,
            QLatin1Char('+') + entry.row.dialCode}
                                     .join(QLatin1Char(' '))
                                     .toLower();
        if (haystack.contains(needle)) {
            out.append(entry);
        }
    }
    return out;
}

// One pass groups entries by key. Sections are created in first-seen order, and each section's
// entries keep input order. `at` maps a key to its section's index in `sections`.
QList<CountryPickerSection> buildCountryPickerSections(
    const QList<CountryPickerEntry> &entries, const QString &displayLocale)
{
    QList<CountryPickerSection> sections;
    QHash<QString, qsizetype> at;
    for (const CountryPickerEntry &entry : entries) {
        auto found = at.constFind(entry.sectionKey);
        if (found == at.constEnd()) {
            found = at.insert(entry.sectionKey, sections.size());
            sections.append({entry.sectionKey, {}});
        }
        sections[*found].entries.append(entry);
    }
    const QCollator collator = collatorFor(displayLocale);
    const QString hash = QStringLiteral("#");
    // Keys are unique after grouping, so the result is every letter key in collator order and then
    // "#". For example, keys "#", "B", "A" become "A", "B", "#".
    std::stable_sort(sections.begin(), sections.end(), [&](const auto &a, const auto &b) {
        if ((a.key == hash) != (b.key == hash)) {
            return b.key == hash;
        }
        return collator.compare(a.key, b.key) < 0;
    });
    return sections;
}

} // namespace kelo::frame
