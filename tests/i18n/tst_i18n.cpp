/*
 * Tests the runtime side of the i18n code. It covers interpolate and placeholderNames on edge
 * cases, and lookups and plural forms through I18n with a small fixture pair of dictionaries. It
 * also checks the initial locale chosen from a region, the built-in default instance, and
 * parseDictionary validation. Last come the QML singleton, both with an instance set on the engine
 * and with one the engine makes itself, and I18nText. Each I18n is built fresh from
 * fixtureResources, so tests share no state.
 */
#include "core/i18n/Dictionary.h"
#include "core/i18n/I18n.h"
#include "core/i18n/Interpolate.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <kelo/BuildSettings.h>

#include <memory>

// Links the statically built plugin in, so "import Kelo.I18n" resolves in the QML probes.
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using kelo::i18n::Dictionary;
using kelo::i18n::I18n;
using kelo::i18n::Resources;

namespace {

// A QVariant holding std::nullptr_t stands for JavaScript null. An invalid QVariant stands for
// undefined, and the tests expect both to leave the placeholder.
const QVariant kNull = QVariant::fromValue(nullptr);

Resources fixtureResources()
{
    // en lacks only.zh and has an empty empty.en, which exercises both fallbacks to Chinese.
    const Dictionary zh {
        {QStringLiteral("greet"), QStringLiteral("你好，{name}")},
        {QStringLiteral("only.zh"), QStringLiteral("仅中文")},
        {QStringLiteral("empty.en"), QStringLiteral("中文文本")},
        {QStringLiteral("pair"), QStringLiteral("{count}/{total}")},
        {QStringLiteral("common.itemCount_one"), QStringLiteral("{count} 项")},
        {QStringLiteral("common.itemCount_other"), QStringLiteral("{count} 项")},
    };
    const Dictionary en {
        {QStringLiteral("greet"), QStringLiteral("Hello, {name}")},
        {QStringLiteral("empty.en"), QString()},
        {QStringLiteral("pair"), QStringLiteral("{count} of {total}")},
        {QStringLiteral("common.itemCount_one"), QStringLiteral("{count} item")},
        {QStringLiteral("common.itemCount_other"), QStringLiteral("{count} items")},
    };
    return {{QStringLiteral("zh-CN"), zh}, {QStringLiteral("en-US"), en}};
}

std::unique_ptr<QObject> createQml(QQmlEngine &engine, const QByteArray &source)
{
    QQmlComponent component(&engine);
    // The component needs a URL for resolving and error messages, but nothing is loaded from it.
    component.setData(source, QUrl(QStringLiteral("qrc:/tst_i18n/Probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        // Errors are only logged. The caller checks for a null object.
        qWarning().noquote() << component.errorString();
    }
    return object;
}

} // namespace

class TestI18n : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void interpolate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no values: unchanged") << "{a} and {b}" << QVariantMap {} << "{a} and {b}";
        QTest::newRow("text around kept") << "pre {a} post" << QVariantMap {{"a", "X"}} << "pre X post";
        QTest::newRow("same name twice") << "{a}{a}" << QVariantMap {{"a", "x"}} << "xx";
        QTest::newRow("name with digits and underscore") << "{a_1}" << QVariantMap {{"a_1", "x"}} << "x";
        QTest::newRow("integer") << "{n}" << QVariantMap {{"n", 42}} << "42";
        // A double with no fraction prints as an integer: 3.0 gives "3" and 1e6 gives "1000000",
        // not exponent form.
        QTest::newRow("integral double has no .0") << "{n}" << QVariantMap {{"n", 3.0}} << "3";
        QTest::newRow("fraction") << "{n}" << QVariantMap {{"n", 2.5}} << "2.5";
        QTest::newRow("large integral double") << "{n}" << QVariantMap {{"n", 1e6}} << "1000000";
        QTest::newRow("boolean") << "{b}" << QVariantMap {{"b", true}} << "true";
        QTest::newRow("null leaves placeholder") << "{a}-{b}" << QVariantMap {{"a", kNull}, {"b", 1}} << "{a}-1";
        QTest::newRow("undefined leaves placeholder") << "{a}" << QVariantMap {{"a", QVariant()}} << "{a}";
        QTest::newRow("missing leaves placeholder") << "{a}{b}" << QVariantMap {{"b", "B"}} << "{a}B";
        QTest::newRow("empty string replaces") << "[{a}]" << QVariantMap {{"a", ""}} << "[]";
        // Replacement is a single pass, so inserted values are never searched for placeholders
        // again.
        QTest::newRow("single pass: value holding its own name") << "{a}" << QVariantMap {{"a", "{a}"}} << "{a}";
        QTest::newRow("single pass: value holding the next placeholder")
            << "{a}{b}" << QVariantMap {{"a", "{b}"}, {"b", "B"}} << "{b}B";
        // In "{{a}}" only the inner braces form a placeholder, so the outer ones stay, giving
        // "{1}".
        QTest::newRow("double braces: inner one is the placeholder") << "{{a}}" << QVariantMap {{"a", 1}} << "{1}";
        QTest::newRow("spaces are not a name") << "{ a }" << QVariantMap {{" a ", 1}, {"a", 1}} << "{ a }";
        QTest::newRow("empty braces") << "{}" << QVariantMap {{"", 1}} << "{}";
        QTest::newRow("dash is not a name") << "{a-b}" << QVariantMap {{"a-b", 1}} << "{a-b}";
        QTest::newRow("non-ASCII name") << "{名}" << QVariantMap {{"名", 1}} << "{名}";
        // "{a " has no closing brace before the space, so only the second "{a}" is replaced.
        QTest::newRow("unterminated") << "{a {a}" << QVariantMap {{"a", "x"}} << "{a x";
        QTest::newRow("stray closing brace") << "a} {a}" << QVariantMap {{"a", "x"}} << "a} x";
        QTest::newRow("non-ASCII text kept") << "🐙 {a} 章鱼" << QVariantMap {{"a", "Rova"}} << "🐙 Rova 章鱼";
    }

    void interpolate()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        QCOMPARE(kelo::i18n::interpolate(text, values), expected);
    }

    void placeholderNames()
    {
        // Each valid name appears once in the set. Names with spaces, empty names and names with
        // dashes are not placeholders.
        QCOMPARE(kelo::i18n::placeholderNames(QStringLiteral("{name} has {count} of {count}, { x } {}, {a-b}")),
            (QSet<QString> {QStringLiteral("name"), QStringLiteral("count")}));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("English text") << "en-US"
                                      << "greet" << QVariantMap {{"name", "Ada"}} << "Hello, Ada";
        QTest::newRow("Chinese text") << "zh-CN"
                                      << "greet" << QVariantMap {{"name", "Ada"}} << "你好，Ada";
        // When the English text is missing or empty, the Chinese text is used. An unknown locale
        // reads Chinese directly.
        QTest::newRow("missing English falls back to Chinese") << "en-US"
                                                               << "only.zh" << QVariantMap {} << "仅中文";
        QTest::newRow("empty English falls back to Chinese") << "en-US"
                                                             << "empty.en" << QVariantMap {} << "中文文本";
        QTest::newRow("unknown locale reads Chinese") << "fr-FR"
                                                      << "greet" << QVariantMap {{"name", "A"}} << "你好，A";
        // An unknown key gives an empty string, not the key itself.
        QTest::newRow("unknown key yields nothing") << "en-US"
                                                    << "no.such" << QVariantMap {{"a", 1}} << "";
        QTest::newRow("null value leaves the placeholder")
            << "en-US"
            << "common.itemCount_other" << QVariantMap {{"count", kNull}} << "{count} items";
        QTest::newRow("value with a placeholder is not expanded")
            << "en-US"
            << "pair" << QVariantMap {{"count", "{name}"}, {"total", 3}, {"name", "N"}} << "{name} of 3";
        QTest::newRow("no values keeps placeholders") << "en-US"
                                                      << "pair" << QVariantMap {} << "{count} of {total}";
    }

    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        const I18n i18n(locale, fixtureResources());
        // getLocale returns the locale as given, even an unknown one like fr-FR.
        QCOMPARE(i18n.getLocale(), locale);
        QCOMPARE(i18n.t(key, values), expected);
    }

    void plural_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("count");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");

        // Only a count of exactly 1 picks the _one form; 0, 1.5 and -1 pick _other. The count also
        // fills {count} unless the values supply one.
        QTest::newRow("0 is other") << "en-US" << 0.0 << QVariantMap {} << "0 items";
        QTest::newRow("1 is one") << "en-US" << 1.0 << QVariantMap {} << "1 item";
        QTest::newRow("2 is other") << "en-US" << 2.0 << QVariantMap {} << "2 items";
        QTest::newRow("1.5 is other") << "en-US" << 1.5 << QVariantMap {} << "1.5 items";
        QTest::newRow("-1 is other") << "en-US" << -1.0 << QVariantMap {} << "-1 items";
        // A count given in the values replaces the inserted text, but the form is still chosen
        // from the numeric count.
        QTest::newRow("given count overrides the text, not the form")
            << "en-US" << 1.0 << QVariantMap {{"count", "one"}} << "one item";
        QTest::newRow("given null count leaves the placeholder")
            << "en-US" << 2.0 << QVariantMap {{"count", kNull}} << "{count} items";
        QTest::newRow("Chinese") << "zh-CN" << 1.0 << QVariantMap {} << "1 项";
    }

    void plural()
    {
        QFETCH(QString, locale);
        QFETCH(double, count);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        const I18n i18n(locale, fixtureResources());
        QCOMPARE(i18n.tp(QStringLiteral("common.itemCount"), count, values), expected);
    }

    void pluralWithOtherValues()
    {
        const I18n i18n(QStringLiteral("en-US"), fixtureResources());
        // A stem with no plural forms gives an empty string. The second half shows that only the
        // needed form must exist: count 2 needs just done_other. Other values are merged with
        // count.
        QCOMPARE(i18n.tp(QStringLiteral("pair"), 2, {{QStringLiteral("total"), 5}}), QString());
        Resources resources = fixtureResources();
        resources[QStringLiteral("en-US")].insert(QStringLiteral("done_other"), QStringLiteral("{count}/{total} done"));
        const I18n extended(QStringLiteral("en-US"), resources);
        QCOMPARE(extended.tp(QStringLiteral("done"), 2, {{QStringLiteral("total"), 5}}), QStringLiteral("2/5 done"));
    }

    void initialLocale_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("locale");
        QTest::newRow("overseas") << "overseas"
                                  << "en-US";
        QTest::newRow("cn") << "cn"
                            << "zh-CN";
        // Only the exact lowercase "overseas" gives en-US. Every other region, including an empty
        // one, gives zh-CN.
        QTest::newRow("empty") << ""
                               << "zh-CN";
        QTest::newRow("other spelling") << "Overseas"
                                        << "zh-CN";
        QTest::newRow("unknown") << "eu"
                                 << "zh-CN";
    }

    void initialLocale()
    {
        QFETCH(QString, region);
        QFETCH(QString, locale);
        QCOMPARE(kelo::i18n::getInitialLocale(region), locale);
    }

    // The default instance speaks the build's language from the dictionaries inside the program.
    void builtInDefault()
    {
        // kMarketRegion comes from the build settings, so the expected texts follow the region
        // this program is built for.
        const bool overseas = QByteArrayView(kelo::build::kMarketRegion) == "overseas";
        // Built without resources, so it reads the dictionaries compiled into the program.
        const I18n i18n(nullptr);
        QCOMPARE(i18n.getLocale(), overseas ? QStringLiteral("en-US") : QStringLiteral("zh-CN"));
        QCOMPARE(i18n.t(QStringLiteral("common.ok")), overseas ? QStringLiteral("OK") : QStringLiteral("确定"));
        QCOMPARE(i18n.tp(QStringLiteral("common.itemCount"), 1),
            overseas ? QStringLiteral("1 item") : QStringLiteral("1 项"));
    }

    void parseDictionary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("flat strings") << QByteArray(R"({"a.b": "x", "c": ""})") << true << "";
        QTest::newRow("not JSON") << QByteArray("{\"a\": ") << false << "invalid JSON";
        QTest::newRow("array") << QByteArray(R"(["a"])") << false << "not an object";
        QTest::newRow("number value") << QByteArray(R"({"a": "x", "b": 1})") << false << "\"b\"";
        QTest::newRow("nested object") << QByteArray(R"({"a": {"b": "x"}})") << false << "\"a\"";
        QTest::newRow("null value") << QByteArray(R"({"a": null})") << false << "\"a\"";
    }

    void parseDictionary()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QString, errorPart);
        QString error;
        const std::optional<Dictionary> dictionary = kelo::i18n::parseDictionary(json, &error);
        QCOMPARE(dictionary.has_value(), valid);
        if (valid) {
            QCOMPARE(dictionary->value(QStringLiteral("a.b")), QStringLiteral("x"));
            QVERIFY(dictionary->contains(QStringLiteral("c")));
        } else {
            QVERIFY2(error.contains(errorPart), qPrintable(error));
        }
    }

    // QML reaches the instance the composition root hands over, and JavaScript null arrives as null.
    void qmlProvidedInstance()
    {
        I18n i18n(QStringLiteral("en-US"), fixtureResources());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The instance is stored as an engine property named after the class. The probe below must
        // then see this instance's en-US fixture texts.
        engine.setProperty(I18n::staticMetaObject.className(), QVariant::fromValue<QObject *>(&i18n));
        const auto probe = createQml(engine, R"(
import QtQml
import Kelo.I18n
QtObject {
    property string locale: I18n.locale
    property string text: I18n.t("greet", { name: "Ada" })
    property string plain: I18n.t("only.zh")
    property string nulled: I18n.t("common.itemCount_other", { count: null })
    property string undef: I18n.t("common.itemCount_other", { count: undefined })
    property string plural: I18n.tp("common.itemCount", 1)
    property string plural2: I18n.tp("common.itemCount", 7)
}
)");
        QVERIFY(probe);
        QCOMPARE(probe->property("locale").toString(), QStringLiteral("en-US"));
        QCOMPARE(probe->property("text").toString(), QStringLiteral("Hello, Ada"));
        // Falls back to Chinese, because the fixture has no English text for only.zh.
        QCOMPARE(probe->property("plain").toString(), QStringLiteral("仅中文"));
        QCOMPARE(probe->property("nulled").toString(), QStringLiteral("{count} items"));
        // JavaScript undefined in the values object acts like null and leaves the placeholder.
        QCOMPARE(probe->property("undef").toString(), QStringLiteral("{count} items"));
        QCOMPARE(probe->property("plural").toString(), QStringLiteral("1 item"));
        QCOMPARE(probe->property("plural2").toString(), QStringLiteral("7 items"));
    }

    // Without a provided instance the engine makes one for the build, and I18nText shows its texts.
    void qmlDefaultInstanceAndText()
    {
        // The reference is built the way the engine's default instance should be, so the expected
        // texts hold whatever the build region.
        const I18n reference(nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const auto probe = createQml(engine, R"(
import QtQuick
import Kelo.I18n
Item {
    property string viaSingleton: I18n.t("common.retry")
    property alias shown: label.text
    I18nText { id: label; i18nKey: "common.itemCount_other"; values: ({ count: 3 }) }
}
)");
        QVERIFY(probe);
        QCOMPARE(probe->property("viaSingleton").toString(), reference.t(QStringLiteral("common.retry")));
        QVERIFY(!probe->property("viaSingleton").toString().isEmpty());
        QCOMPARE(probe->property("shown").toString(),
            reference.t(QStringLiteral("common.itemCount_other"), {{QStringLiteral("count"), 3}}));
        // Confirms the values property reached the label, so {count} was filled with 3.
        QVERIFY(probe->property("shown").toString().startsWith(u'3'));
    }
};

QTEST_MAIN(TestI18n)
#include "tst_i18n.moc"
