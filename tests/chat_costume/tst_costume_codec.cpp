// The costume value: what decodes, what is dropped, the canonical key order, random costumes and
// the snapshot key.
#include "chat/costume/CostumeCodec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelo::chat;

namespace {

// JSON written with single quotes, for readable tables.
QString j(const char *text)
{
    // Turns every single quote into a double quote, so j("{'a':'b'}") gives {"a":"b"}; no row in
    // these tables can hold a literal single quote.
    return QString::fromLatin1(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

} // namespace

// Each private slot is one test, and each slot ending in _data feeds its rows to the slot of the
// same name without the suffix.
class TestCostumeCodec : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical"); // empty: not a costume value
        // The value is already in canonical key order, so the canonical form of berry is berry
        // itself.
        const QString berry = j("{'type':'octo','body':'c01','expression':'w13','hat':'h19','held':'t01'}");
        QTest::newRow("preset as stored") << berry << berry;
        QTest::newRow("keys in another order")
            << j("{'held':'t01','hat':'h19','type':'octo','expression':'w13','body':'c01'}") << berry;
        // The expected text shows the canonical order: type, body, expression, glasses, mustache,
        // hat, necklace, held, pet, whatever order the input uses.
        QTest::newRow("every slot") << j("{'type':'octo','pet':'p14','held':'t15','necklace':'a07','hat':'h22','"
                                         "mustache':'k04','glasses':'e12','expression':'w15','body':'c16'}")
                                    << j("{'type':'octo','body':'c16','expression':'w15','glasses':'e12','mustache':'"
                                         "k04','hat':'h22','necklace':'a07','held':'t15','pet':'p14'}");
        // The hat is dropped, and the body becomes c01. A missing body also becomes c01 (next
        // row), so this row does not show whether c01 moved to the body slot or was simply
        // dropped.
        QTest::newRow("a body part as hat") << j("{'type':'octo','hat':'c01'}") << j("{'type':'octo','body':'c01'}");
        QTest::newRow("no body") << j("{'type':'octo','hat':'h02'}") << j("{'type':'octo','body':'c01','hat':'h02'}");
        // c16 and p14 pass in the row above, but c17 and p15 do not; the bad body falls back to
        // c01 and the bad pet is removed.
        QTest::newRow("number past the slot")
            << j("{'type':'octo','body':'c17','pet':'p15'}") << j("{'type':'octo','body':'c01'}");
        // Part numbers start at 01, so c00 is treated like a bad body.
        QTest::newRow("part 00") << j("{'type':'octo','body':'c00'}") << j("{'type':'octo','body':'c01'}");
        QTest::newRow("unknown keys dropped")
            << j("{'type':'octo','body':'c03','cape':'x01','extra':1}") << j("{'type':'octo','body':'c03'}");
        // A value that is not a string counts as absent: the body falls back to c01 and the hat is
        // dropped.
        QTest::newRow("non-text part") << j("{'type':'octo','body':3,'hat':['h01']}")
                                       << j("{'type':'octo','body':'c01'}");
        // A part must be exactly a prefix and its number; a path tail or a file suffix rejects it.
        QTest::newRow("path-like part") << j("{'type':'octo','body':'c01/../../x','hat':'h01.svg'}")
                                        << j("{'type':'octo','body':'c01'}");
        // The prefix is case-sensitive.
        QTest::newRow("upper-case prefix") << j("{'type':'octo','body':'C02'}") << j("{'type':'octo','body':'c01'}");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("picture address") << "https://cdn.example/a.png"
                                         << "";
        QTest::newRow("preset avatar key") << "preset:3-1"
                                           << "";
        // JSON allows leading whitespace, yet one space is enough to reject the text as a costume
        // value.
        QTest::newRow("leading space") << j(" {'type':'octo','body':'c01'}") << "";
        QTest::newRow("not JSON") << "{type:octo}"
                                  << "";
        QTest::newRow("array") << j("{'type':'octo']}") << "";
        // The type must be the string "octo"; rows 59 to 61 reject any other value, a missing type
        // or a non-text type.
        QTest::newRow("other type") << j("{'type':'fish','body':'c01'}") << "";
        QTest::newRow("type missing") << j("{'body':'c01'}") << "";
        QTest::newRow("type not text") << j("{'type':1,'body':'c01'}") << "";
        // Rejected for its length alone, even though the unknown pad key would otherwise just be
        // dropped.
        QTest::newRow("too long") << j("{'type':'octo','body':'c01','pad':'") + QString(1100, 'x') + j("'}") << "";
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        // isCostumeValue must agree with canonicalCostumeValue returning non-empty text, on every
        // row.
        QCOMPARE(isCostumeValue(text), !canonical.isEmpty());
        QCOMPARE(canonicalCostumeValue(text), canonical);
        // For every accepted row, the decoded costume has a body, and encoding it gives the same
        // text as canonicalCostumeValue.
        if (const auto costume = decodeCostume(text)) {
            QVERIFY(!costume->part("body").isEmpty());
            QCOMPARE(encodeCostume(*costume), canonical);
        }
    }

    void setPartKeepsSlotsApart()
    {
        Costume costume = defaultCostume();
        // A body part given to the hat slot does not change the body, which stays the default c01.
        costume.setPart("hat", QStringLiteral("c05")); // a body in the hat slot
        costume.setPart("hat", QStringLiteral("h03"));
        // An unknown slot name is ignored.
        costume.setPart("cape", QStringLiteral("h04"));
        costume.setPart("body", QString()); // the body cannot be taken off
        QCOMPARE(encodeCostume(costume), j("{'type':'octo','body':'c01','hat':'h03'}"));
        // An empty value takes an accessory off.
        costume.setPart("hat", QString());
        QCOMPARE(encodeCostume(costume), j("{'type':'octo','body':'c01'}"));
    }

    void layersFollowTheDrawingOrder()
    {
        const auto costume = decodeCostume(j("{'type':'octo','body':'c02','expression':'w01','glasses':'e01','mustache'"
                                             ":'k01','hat':'h01','necklace':'a01','held':'t01','pet':'p01'}"));
        QVERIFY(costume);
        // The layer order differs from the canonical key order: necklace comes right after body,
        // and hat comes last.
        QCOMPARE(costume->layers(), QStringList({"c02", "a01", "w01", "k01", "e01", "t01", "p01", "h01"}));
    }

    void presetsEncodeAsListed()
    {
        QCOMPARE(encodeCostume(presetCostume(kelo::assets::COSTUME_PRESETS[6])),
            j("{'type':'octo','body':'c16','expression':'w10','mustache':'k01','pet':'p05'}"));
    }

    // Every random costume is valid and survives a round trip; the accessory rate is near 0.55.
    void randomCostumesAreValid()
    {
        // A fixed seed keeps the 2000 costumes the same on every run.
        QRandomGenerator random(42);
        int worn = 0;
        const int rounds = 2000;
        for (int i = 0; i < rounds; ++i) {
            const Costume costume = randomCostume(random);
            const QString value = encodeCostume(costume);
            QCOMPARE(decodeCostume(value), std::optional<Costume>(costume));
            // The body is always present, so the layer count minus one is the number of
            // accessories worn.
            worn += int(costume.layers().size()) - 1;
        }
        // Seven accessory slots per costume. For example, 7700 accessories worn over 2000 × 7 =
        // 14000 slots gives a rate of 0.55.
        const double rate = worn / double(rounds * 7);
        QVERIFY2(rate > 0.5 && rate < 0.6, qPrintable(QString::number(rate)));
        // randomPresetCostume must return one of the listed presets, which is checked by comparing
        // encodings.
        for (int i = 0; i < 50; ++i) {
            const QString value = encodeCostume(randomPresetCostume(random));
            bool known = false;
            for (const auto &preset : kelo::assets::COSTUME_PRESETS)
                known = known || encodeCostume(presetCostume(preset)) == value;
            QVERIFY(known);
        }
    }

    void snapshotKey()
    {
        // FNV-1a over the UTF-16 code units of the canonical text.
        QCOMPARE(costumeSnapshotKey(j("{'type':'octo','body':'c01'}")), QStringLiteral("v1-911721c2"));
        // The key is taken over the canonical text, so two inputs that differ only in key order
        // share one key.
        QCOMPARE(costumeSnapshotKey(j("{'body':'c01','type':'octo'}")),
            costumeSnapshotKey(j("{'type':'octo','body':'c01'}")));
        // A value that is not a costume has an empty key.
        QVERIFY(costumeSnapshotKey(QStringLiteral("preset:1-1")).isEmpty());
    }
};

// Runs without any application object.
QTEST_APPLESS_MAIN(TestCostumeCodec)
#include "tst_costume_codec.moc"
