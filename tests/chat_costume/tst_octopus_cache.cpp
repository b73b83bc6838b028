// The composed octopus: the layers drawn where they belong, one drawing per value and size (memory,
// then file), damaged files replaced, bad values drawn as nothing, and the image provider's ids.
#include "assets/CostumeCatalog.h"
#include "chat/costume/CostumeCodec.h"
#include "chat/costume/OctopusCache.h"
#include "chat/costume/OctopusImageProvider.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kelo::chat;

namespace {

const QString kBody = QStringLiteral(R"({"type":"octo","body":"c01"})");
const QString kHat = QStringLiteral(R"({"type":"octo","body":"c01","hat":"h01"})");

// Pixels with any opacity inside a box given on the 600 x 700 canvas.
int opaqueIn(const QImage &image, const QRect &canvasBox)
{
    // Maps canvas units to image pixels: a 96 px wide image gives 0.16. The same factor is used
    // for y, which assumes the image keeps the 600:700 shape (112 / 700 is also 0.16).
    const double scale = image.width() / 600.0;
    const QRect box(int(canvasBox.x() * scale), int(canvasBox.y() * scale), int(canvasBox.width() * scale),
        int(canvasBox.height() * scale));
    int count = 0;
    // The loops stop at the image edge, so a box running past it counts only the pixels that
    // exist.
    for (int y = box.top(); y <= box.bottom() && y < image.height(); ++y)
        for (int x = box.left(); x <= box.right() && x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class TestOctopusCache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void layersAreDrawnInTheirBoxes()
    {
        OctopusCache cache;
        const QImage body = cache.picture(kBody, QSize(96, 112));
        const QImage hat = cache.picture(kHat, QSize(96, 112));
        QCOMPARE(body.size(), QSize(96, 112));
        // More than a quarter of 96 × 112 = 10752 pixels, that is more than 2688 opaque pixels,
        // must lie inside c01's box.
        QVERIFY(opaqueIn(body, kelo::assets::costumeBounds(u"c01")) > 96 * 112 / 4);
        // The hat covers what the bare body leaves empty above the head.
        const QRect aboveHead(0, 0, 600, kelo::assets::costumeBounds(u"c01").top() - 4);
        QCOMPARE(opaqueIn(body, aboveHead), 0);
        QVERIFY(opaqueIn(hat, aboveHead) > 0);
        QVERIFY(body != hat);
        // Nothing lies outside the canvas rows the parts cover.
        QCOMPARE(body.pixel(0, 0), 0u);
    }

    // Two requests whose values differ only in key order, at the same size, make one drawing and
    // one memory hit; a new size makes a second drawing.
    void oneDrawingPerValueAndSize()
    {
        OctopusCache cache;
        const QImage first = cache.picture(kHat, QSize(48, 56));
        const QImage again
            = cache.picture(QStringLiteral(R"({"hat":"h01","body":"c01","type":"octo"})"), QSize(48, 56));
        QCOMPARE(again, first);
        QCOMPARE(cache.stats().compositions, 1);
        QCOMPARE(cache.stats().memoryHits, 1);
        cache.picture(kHat, QSize(96, 112));
        QCOMPARE(cache.stats().compositions, 2);
    }

    void badValuesDrawNothing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QSize>("size");
        // Each row is refused before drawing, so compositions stays 0. The bad values rejected are
        // a picture address, another type, an empty size and an oversized one.
        QTest::newRow("picture address") << "https://x/y.png" << QSize(48, 56);
        QTest::newRow("other type") << R"({"type":"cat","body":"c01"})" << QSize(48, 56);
        QTest::newRow("empty size") << kBody << QSize(0, 0);
        QTest::newRow("huge size") << kBody << QSize(100000, 100000);
    }
    void badValuesDrawNothing()
    {
        QFETCH(QString, value);
        QFETCH(QSize, size);
        OctopusCache cache;
        QVERIFY(cache.picture(value, size).isNull());
        QCOMPARE(cache.stats().compositions, 0);
    }

    // The next run reads the file instead of drawing; a damaged or wrong-size file is drawn again.
    void filesServeTheNextRun()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("octo-snapshots"));
        QImage drawn;
        {
            // A cache given a folder writes each drawing there as the snapshot key plus
            // "-WxH.png", here "-48x56.png".
            OctopusCache cache(folder);
            drawn = cache.picture(kHat, QSize(48, 56));
        }
        const QString file = QDir(folder).filePath(costumeSnapshotKey(kHat) + QStringLiteral("-48x56.png"));
        QVERIFY(QFile::exists(file));
        {
            OctopusCache cache(folder);
            QCOMPARE(cache.picture(kHat, QSize(48, 56)), drawn);
            // A new cache on the same folder reads the file instead of drawing.
            QCOMPARE(cache.stats().fileHits, 1);
            QCOMPARE(cache.stats().compositions, 0);
        }
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Writes text that is not a PNG over the snapshot file.
            damaged.write("not a png");
        }
        {
            OctopusCache cache(folder);
            QCOMPARE(cache.picture(kHat, QSize(48, 56)), drawn);
            // The damaged file is not used; the picture is drawn again.
            QCOMPARE(cache.stats().compositions, 1);
        }
        OctopusCache cache(folder);
        QCOMPARE(cache.picture(kHat, QSize(48, 56)), drawn); // the damaged file was replaced
        // The redrawn file is now read as a file hit.
        QCOMPARE(cache.stats().fileHits, 1);
    }

    void thumbnails()
    {
        OctopusCache cache;
        const QImage hat = cache.thumbnail(QStringLiteral("h01"), 64);
        QCOMPARE(hat.size(), QSize(64, 64));
        // One of two pixels near the middle of the thumbnail must have some opacity.
        QVERIFY(qAlpha(hat.pixel(32, 32)) > 0 || qAlpha(hat.pixel(32, 40)) > 0);
        // An unknown part still gives an image of the requested size, fully transparent rather
        // than null.
        const QImage unknown = cache.thumbnail(QStringLiteral("z01"), 64);
        QCOMPARE(unknown.size(), QSize(64, 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(qAlpha(unknown.pixel(x, y)), 0);
    }

    void providerIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // Ids carry the value percent-encoded after "o/".
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kHat));
        // A width alone sets the height by the 600:700 shape: 48 × 700 / 600 = 56.
        QTest::newRow("octopus, width only") << "o/" + encoded << QSize(48, 0) << QSize(48, 56);
        QTest::newRow("octopus, both sides") << "o/" + encoded << QSize(96, 112) << QSize(96, 112);
        // With no size asked, the picture comes out at 96 × 112.
        QTest::newRow("octopus, nothing asked") << "o/" + encoded << QSize() << QSize(96, 112);
        // An unencoded value is accepted too.
        QTest::newRow("octopus, not encoded") << "o/" + kHat << QSize(30, 35) << QSize(30, 35);
        QTest::newRow("thumbnail") << "t/h06" << QSize(26, 26) << QSize(26, 26);
        // Decodes to "{nope", which is not a costume value, so the image is null.
        QTest::newRow("bad value") << "o/%7Bnope" << QSize(48, 56) << QSize();
        // An id whose kind is not "o" or "t" gives a null image.
        QTest::newRow("unknown kind") << "x/h06" << QSize(26, 26) << QSize();
    }
    void providerIds()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        OctopusImageProvider provider(std::make_shared<OctopusCache>());
        QSize size;
        const QImage image = provider.requestImage(id, &size, requested);
        QCOMPARE(image.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(image.size(), expected);
        // The size written back matches the returned image's size, in both the null and the drawn
        // cases.
        QCOMPARE(size, image.size());
    }
};

// Builds the full application object, unlike the other two test files.
QTEST_MAIN(TestOctopusCache)
#include "tst_octopus_cache.moc"
