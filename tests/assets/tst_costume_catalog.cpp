/*
 * Checks the costume catalogue against its SVG layers. The id tables are checked first: each
 * slot's ids, counts and first and last ids, the mapping from an id back to its slot, the drawing
 * order and the presets. Then each layer is rendered at canvas size with renderLayer and measured
 * with strongestAlpha. Each must fill the full canvas, have a tight bounding box, share one body
 * silhouette, and place each accessory against fixed face anchors on that silhouette.
 */
#include "SvgProbe.h"
#include "assets/AssetPaths.h"
#include "assets/CostumeCatalog.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>

using namespace kelo::assets;

namespace {

// Goes from id to qrc source to resource path, and renders the layer stretched to fill `size`.
QImage renderLayer(const QString &id, QSize size)
{
    QSvgRenderer renderer(resourcePath(costumePartSource(id)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

using test::strongestAlpha;

// Where the octopus's face sits on every body (the anchors the accessories are drawn against).
constexpr QPoint kLeftEye(242, 392);
// The anchors are in canvas pixels and are shared by every body, as bodiesShareOneSilhouette
// checks.
constexpr QPoint kRightEye(358, 392);
// 30 pixels above the eye line at 392, that is 362. Every hat must end above this row.
constexpr int kEyeTop = 392 - 30;
constexpr QPoint kMouth(300, 446);
constexpr QPoint kNeck(300, 560);

} // namespace

class TestCostumeCatalog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Ids are one lowercase letter and two digits numbered from 01. The eight counts add up to
    // 105, the total checked in catalogueHas105DistinctParts.
    void slotsHoldTheirParts_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("count");
        QTest::newRow("body") << "body"
                              << "c01"
                              << "c16" << 16;
        QTest::newRow("expression") << "expression"
                                    << "w01"
                                    << "w15" << 15;
        QTest::newRow("glasses") << "glasses"
                                 << "e01"
                                 << "e12" << 12;
        QTest::newRow("mustache") << "mustache"
                                  << "k01"
                                  << "k04" << 4;
        QTest::newRow("hat") << "hat"
                             << "h01"
                             << "h22" << 22;
        QTest::newRow("necklace") << "necklace"
                                  << "a01"
                                  << "a07" << 7;
        QTest::newRow("held") << "held"
                              << "t01"
                              << "t15" << 15;
        QTest::newRow("pet") << "pet"
                             << "p01"
                             << "p14" << 14;
    }

    void slotsHoldTheirParts()
    {
        QFETCH(QString, slot);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, count);
        const QStringList ids = costumePartIds(slot);
        QCOMPARE(ids.size(), count);
        QCOMPARE(ids.first(), first);
        QCOMPARE(ids.last(), last);
        for (const QString &id : ids) {
            // Every id listed under a slot must map back to that same slot.
            const CostumeSlot *owner = costumeSlotOf(id);
            QVERIFY2(owner, qPrintable(id));
            QCOMPARE(QString(owner->key), slot);
        }
    }

    void catalogueHas105DistinctParts()
    {
        const QStringList ids = costumePartIds();
        QCOMPARE(ids.size(), 105);
        // Putting the ids in a set removes duplicates, so a repeated id would leave fewer than
        // 105. An unknown slot name yields an empty list.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 105);
        QCOMPARE(costumePartIds(u"tail"), QStringList());
    }

    void idsOutsideTheCatalogue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("slot");
        QTest::newRow("first body") << "c01"
                                    << "body";
        QTest::newRow("last hat") << "h22"
                                  << "hat";
        QTest::newRow("last mustache") << "k04"
                                       << "mustache";
        // An id is known only with a lowercase letter of a real slot and exactly two ASCII digits
        // within that slot's range. Zero, past-the-end, one or three digits, and Arabic-Indic
        // digits are all refused.
        QTest::newRow("body zero") << "c00" << QString();
        QTest::newRow("body past the end") << "c17" << QString();
        QTest::newRow("hat past the end") << "h23" << QString();
        QTest::newRow("mustache past the end") << "k05" << QString();
        QTest::newRow("capital letter") << "C01" << QString();
        QTest::newRow("one digit") << "c1" << QString();
        QTest::newRow("three digits") << "c001" << QString();
        QTest::newRow("unknown letter") << "x01" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("non-ASCII digit") << QString::fromUtf16(u"c\u0661\u0662") << QString();
    }

    void idsOutsideTheCatalogue()
    {
        QFETCH(QString, id);
        QFETCH(QString, slot);
        const CostumeSlot *owner = costumeSlotOf(id);
        // Four lookups must agree on whether an id is known: the owning slot, isCostumePart, the
        // source and the bounds.
        QCOMPARE(owner ? QString(owner->key) : QString(), slot);
        QCOMPARE(isCostumePart(id), !slot.isEmpty());
        QCOMPARE(costumePartSource(id).isEmpty(), slot.isEmpty());
        QCOMPARE(costumeBounds(id).isNull(), slot.isEmpty());
    }

    void drawingOrderFollowsSlotLayers()
    {
        // z is 1-based: the slot at index 0 of COSTUME_Z_ORDER must have z 1. Each slot's
        // thumbnail must be one of its own parts, and only the body slot may be non-optional.
        QCOMPARE(int(COSTUME_Z_ORDER.size()), int(COSTUME_SLOTS.size()));
        for (const CostumeSlot &slot : COSTUME_SLOTS) {
            const auto at = std::find(COSTUME_Z_ORDER.begin(), COSTUME_Z_ORDER.end(), slot.key);
            QVERIFY2(at != COSTUME_Z_ORDER.end(), slot.key.data());
            QCOMPARE(int(at - COSTUME_Z_ORDER.begin()) + 1, slot.z);
            QVERIFY(costumePartIds(slot.key).contains(QString(slot.thumbnail)));
            QCOMPARE(slot.optional, slot.key != QLatin1String("body"));
        }
    }

    void presetsWearExistingPartsInTheirSlots()
    {
        // There must be 11 presets with distinct ids and a body. Each wears at least four parts,
        // and each part must belong to the slot it is worn in.
        QCOMPARE(int(COSTUME_PRESETS.size()), 11);
        QSet<QString> presetIds;
        for (const CostumePreset &preset : COSTUME_PRESETS) {
            presetIds.insert(preset.id);
            QVERIFY2(!preset.body.isEmpty(), preset.id.data());
            int worn = 0;
            for (const CostumeSlot &slot : COSTUME_SLOTS) {
                // An empty result means the preset wears nothing in this slot. Such a slot is
                // skipped and does not count towards `worn`.
                const QString part = preset.part(slot.key);
                if (part.isEmpty())
                    continue;
                ++worn;
                const CostumeSlot *owner = costumeSlotOf(part);
                QVERIFY2(owner, qPrintable(QStringLiteral("%1: %2").arg(preset.id, part)));
                QCOMPARE(owner->key, slot.key);
            }
            QVERIFY2(worn >= 4, preset.id.data());
        }
        QCOMPARE(presetIds.size(), 11);
        // Index 7 is a fixed reference: its hat must be h03, and the first preset reads an unknown
        // slot as empty.
        QCOMPARE(QString(COSTUME_PRESETS[7].part(u"hat")), QStringLiteral("h03"));
        QVERIFY(COSTUME_PRESETS[0].part(u"tail").isEmpty());
    }

    void everyLayerIsAFullCanvas()
    {
        for (const QString &id : costumePartIds()) {
            const QString path = resourcePath(costumePartSource(id));
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QSvgRenderer renderer(path);
            QVERIFY2(renderer.isValid(), qPrintable(id));
            // Every layer is drawn on the same canvas size, which is what lets layers stack
            // without offsets.
            QCOMPARE(renderer.defaultSize(), QSize(COSTUME_CANVAS_WIDTH, COSTUME_CANVAS_HEIGHT));
            QVERIFY2(test::paintOutsideCanvas(path) == 0, qPrintable(id));
        }
    }

    // The box holds all the visible drawing, touches it on every side, and lies inside the canvas.
    void boundsAreTightAndInsideTheCanvas()
    {
        const QRect canvas(0, 0, COSTUME_CANVAS_WIDTH, COSTUME_CANVAS_HEIGHT);
        for (const QString &id : costumePartIds()) {
            const QRect box = costumeBounds(id);
            QVERIFY2(!box.isEmpty(), qPrintable(id));
            QVERIFY2(canvas.contains(box), qPrintable(id));
            const QImage image = renderLayer(id, canvas.size());
            // Outside the box only faint anti-aliasing may remain.
            QVERIFY2(strongestAlpha(image, QRect(0, 0, canvas.width(), box.top())) < 8, qPrintable(id));
            QVERIFY2(
                strongestAlpha(image, QRect(0, box.bottom() + 1, canvas.width(), canvas.height())) < 8, qPrintable(id));
            QVERIFY2(strongestAlpha(image, QRect(0, 0, box.left(), canvas.height())) < 8, qPrintable(id));
            QVERIFY2(
                strongestAlpha(image, QRect(box.right() + 1, 0, canvas.width(), canvas.height())) < 8, qPrintable(id));
            // Each edge of the box has paint on it.
            QVERIFY2(strongestAlpha(image, QRect(box.left(), box.top(), box.width(), 1)) >= 8, qPrintable(id));
            QVERIFY2(strongestAlpha(image, QRect(box.left(), box.bottom(), box.width(), 1)) >= 8, qPrintable(id));
            QVERIFY2(strongestAlpha(image, QRect(box.left(), box.top(), 1, box.height())) >= 8, qPrintable(id));
            QVERIFY2(strongestAlpha(image, QRect(box.right(), box.top(), 1, box.height())) >= 8, qPrintable(id));
        }
    }

    // Layers stack without offsets, so every body must share one silhouette for the accessories to fit.
    void bodiesShareOneSilhouette()
    {
        const QRect first = costumeBounds(u"c01");
        for (const QString &id : costumePartIds(u"body"))
            QCOMPARE(costumeBounds(id), first);
        // The eyes and the neck must fall inside the shared silhouette. The mouth is checked
        // against the expression layers below.
        QVERIFY(first.contains(kLeftEye) && first.contains(kRightEye) && first.contains(kNeck));
    }

    void accessoriesSitWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("expression") << "expression";
        QTest::newRow("glasses") << "glasses";
        QTest::newRow("mustache") << "mustache";
        QTest::newRow("hat") << "hat";
        QTest::newRow("necklace") << "necklace";
        QTest::newRow("held") << "held";
        QTest::newRow("pet") << "pet";
    }

    void accessoriesSitWhereTheyBelong()
    {
        QFETCH(QString, slot);
        // The bounds of body c01 stand for every body, since all bodies share them.
        const QRect body = costumeBounds(u"c01");
        for (const QString &id : costumePartIds(slot)) {
            const QRect box = costumeBounds(id);
            const QByteArray what = id.toUtf8();
            if (slot == QLatin1String("expression"))
                QVERIFY2(box.contains(kMouth), what);
            else if (slot == QLatin1String("glasses"))
                QVERIFY2(box.contains(kLeftEye) || box.contains(kRightEye), what);
            else if (slot == QLatin1String("mustache"))
                QVERIFY2(box.contains(QPoint(300, 440)) && box.bottom() < body.bottom(), what);
            else if (slot == QLatin1String("hat"))
                QVERIFY2(
                    box.bottom() < kEyeTop && box.intersects(QRect(body.left(), body.top(), body.width(), 60)), what);
            else if (slot == QLatin1String("necklace"))
                QVERIFY2(box.contains(kNeck), what);
            else if (slot == QLatin1String("held"))
                QVERIFY2(box.center().x() > 400 && box.bottom() > 560, what);
            else if (slot == QLatin1String("pet"))
                QVERIFY2(box.center().x() < 200 && box.bottom() > 560, what);
        }
    }

    // The sizes the costume screens draw layers at: 30-wide preset chips, 26-point thumbnails, 148 preview.
    void layersRenderAtScreenSizes()
    {
        for (const QString &id : costumePartIds()) {
            for (const int width : {30, 148, 600}) {
                // The height is width * 7 / 6: 30 gives 35, 148 gives 172 and 600 gives 700. At
                // each size some pixel must have alpha above 64, so no layer vanishes when drawn
                // small.
                const QImage image = renderLayer(id, QSize(width, width * 7 / 6));
                QVERIFY2(
                    strongestAlpha(image, image.rect()) > 64, qPrintable(QStringLiteral("%1 @%2").arg(id).arg(width)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCostumeCatalog)
#include "tst_costume_catalog.moc"
