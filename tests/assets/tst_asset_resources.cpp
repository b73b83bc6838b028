/*
 * Checks the SVG and bitmap assets at the file level. For each SVG it checks the intrinsic size,
 * that nothing is painted outside the picture's box, and that the image plugin decodes it at the
 * screen sizes with real paint in it. It also checks that avatar covers are built from their two
 * halves, that the app icons have their pixel sizes, and that the packaging icon bundles decode.
 * Unknown names must yield no source. Three local helpers do the rendering and measuring:
 * renderSvg, paintedPixels and meanDifference.
 */
#include "SvgProbe.h"
#include "assets/AssetPaths.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>

using namespace kelo::assets;

namespace {

// Renders a picture filling the given size, the way the svg image plugin does for a QML Image.
QImage renderSvg(const QString &resource, QSize size)
{
    // Rendering without a target rectangle fills the whole image, so the picture is stretched to
    // `size` whatever its own aspect.
    QSvgRenderer renderer(resource);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Counts every pixel with any alpha above zero, however faint.
int paintedPixels(const QImage &image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return painted;
}

// Mean absolute difference per channel (0..255) between two images of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Alpha is not compared, only colour. Converting from premultiplied to ARGB32 un-premultiplies
    // the channels. Both images must be at least as large as `a`, because the loops use x's
    // dimensions. Identical images give 0, and black against white gives 255.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            total += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return total / (3.0 * x.width() * x.height());
}

} // namespace

class TestAssetResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every SVG picture: its intrinsic size, and that the image plugin QML uses decodes it at the sizes
    // the screens ask for (sourceSize) with real paint in it.
    void picturesLoadAtScreenSizes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("intrinsic");
        QTest::addColumn<QList<int>>("widths");
        // Tile widths shared by the three mascot rows.
        const QList<int> tiles {30, 48, 120, 240};
        QTest::newRow("mascot pink") << mascotSource(u"pink") << QSize(649, 733) << tiles;
        QTest::newRow("mascot brown") << mascotSource(u"brown") << QSize(620, 752) << tiles;
        QTest::newRow("mascot yellow") << mascotSource(u"yellow") << QSize(625, 771) << tiles;
        for (int pair = 1; pair <= 10; ++pair) {
            QTest::addRow("avatar %d cover", pair) << avatarSource(pair, 0) << QSize(2000, 1001) << QList<int> {48, 96};
            for (int side = 1; side <= 2; ++side) {
                // Side 1 of pairs 5 and 9 is 1001 wide. Every other half-avatar is 1000 wide.
                const bool wide = side == 1 && (pair == 5 || pair == 9);
                QTest::addRow("avatar %d-%d", pair, side)
                    << avatarSource(pair, side) << QSize(wide ? 1001 : 1000, 1001) << QList<int> {24, 36, 48, 88};
            }
        }
        for (const char *food : {"shrimp", "fish", "crab", "square"}) {
            QTest::addRow("food %s", food)
                << giftFoodSource(QLatin1String(food)) << QSize(1024, 1024) << QList<int> {22, 38, 60};
        }
        QTest::newRow("push icon") << pushIconSource() << QSize(512, 512) << QList<int> {24, 64};
        QTest::newRow("app icon source") << QStringLiteral("qrc:/kelo/assets/icons/icon.svg") << QSize(1024, 1024)
                                         << QList<int> {16, 512};
    }

    void picturesLoadAtScreenSizes()
    {
        QFETCH(QString, source);
        QFETCH(QSize, intrinsic);
        QFETCH(QList<int>, widths);
        QVERIFY2(!source.isEmpty(), "no source for a known picture");
        // resourcePath maps a qrc: source to a resource file path, which QFile, QSvgRenderer and
        // QImageReader can open.
        const QString path = resourcePath(source);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(QSvgRenderer(path).defaultSize(), intrinsic);
        QCOMPARE(test::paintOutsideCanvas(path), 0);
        for (const int width : widths) {
            // The height keeps the intrinsic aspect with integer division and is never below 1.
            // For the pink mascot at width 30: 30 * 733 / 649 = 33.
            const QSize wanted(width, std::max(1, width * intrinsic.height() / intrinsic.width()));
            QImageReader reader(path);
            reader.setScaledSize(wanted);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(),
                qPrintable(QStringLiteral("%1 @%2: %3").arg(path).arg(width).arg(reader.errorString())));
            QCOMPARE(image.size(), wanted);
            // More than a fifth of the pixels must carry paint. At 30 x 33 that is more than 198
            // of 990.
            QVERIFY2(paintedPixels(image) > wanted.width() * wanted.height() / 5, qPrintable(path));
        }
    }

    // The cover is half A on the left and half B on the right: each side of the cover matches its half
    // and not the other one.
    void coversJoinTheirHalves()
    {
        for (int pair = 1; pair <= 10; ++pair) {
            // The cover is rendered at 400 x 200 and each half at 200 x 200, so each half of the
            // cover lines up pixel for pixel with one separate half.
            const QImage cover = renderSvg(resourcePath(avatarSource(pair, 0)), QSize(400, 200));
            const QImage a = renderSvg(resourcePath(avatarSource(pair, 1)), QSize(200, 200));
            const QImage b = renderSvg(resourcePath(avatarSource(pair, 2)), QSize(200, 200));
            const QImage left = cover.copy(0, 0, 200, 200), right = cover.copy(200, 0, 200, 200);
            const QByteArray what = QByteArray::number(pair);
            QVERIFY2(meanDifference(left, a) < 4.0, what);
            QVERIFY2(meanDifference(right, b) < 4.0, what);
            // These two checks fail if the cover repeats one half or if A and B are the same
            // picture. A match must stay under 4 and a mismatch must exceed 12, on the 0..255
            // scale.
            QVERIFY2(meanDifference(left, b) > 12.0, what);
            QVERIFY2(meanDifference(a, b) > 12.0, what);
        }
    }

    void appIconsHaveTheirPixelSizes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("pixels");
        QTest::newRow("32") << appIconSource(32) << 32;
        QTest::newRow("128") << appIconSource(128) << 128;
        QTest::newRow("256") << appIconSource(256) << 256;
    }

    void appIconsHaveTheirPixelSizes()
    {
        QFETCH(QString, source);
        QFETCH(int, pixels);
        // Loads the bitmap icon directly from its resource path, at its stored size.
        const QImage image(resourcePath(source));
        QCOMPARE(image.size(), QSize(pixels, pixels));
        QVERIFY(image.hasAlphaChannel());
        // A rounded tile: transparent corners, an opaque middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The centre pixel must be fully opaque (255) and the top-left corner fully transparent.
        QCOMPARE(qAlpha(image.pixel(pixels / 2, pixels / 2)), 255);
        // The 32-pixel window icon is 32 x 32 RGBA: 4,096 bytes of pixels.
        if (pixels == 32)
            QCOMPARE(image.convertToFormat(QImage::Format_RGBA8888).sizeInBytes(), qsizetype(4096));
    }

    void packagingIconsDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("largest");
        QTest::newRow("icns") << QStringLiteral(":/kelo/assets/icons/icon.icns") << QByteArray("icns") << 1024;
        QTest::newRow("ico") << QStringLiteral(":/kelo/assets/icons/icon.ico") << QByteArray("ico") << 256;
    }

    void packagingIconsDecode()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(int, largest);
        QImageReader reader(file, format);
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        // Each bundle must hold at least six images. Every one must decode, be square, and the
        // largest must reach the expected width.
        QVERIFY(reader.imageCount() >= 6);
        int biggest = 0;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // Images are read by index, so a failed jump is reported before any read.
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(
                !image.isNull(), qPrintable(QStringLiteral("%1 #%2: %3").arg(file).arg(i).arg(reader.errorString())));
            QCOMPARE(image.width(), image.height());
            biggest = std::max(biggest, image.width());
        }
        QCOMPARE(biggest, largest);
    }

    void unknownNamesGiveNoSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("mascot purple") << mascotSource(u"purple");
        // Names are matched exactly: an empty name, a capitalised one and out-of-range pairs or
        // sides all give an empty string.
        QTest::newRow("mascot empty") << mascotSource(u"");
        QTest::newRow("mascot capitalised") << mascotSource(u"Pink");
        QTest::newRow("avatar pair 0") << avatarSource(0, 1);
        QTest::newRow("avatar pair 11") << avatarSource(11, 0);
        QTest::newRow("avatar side 3") << avatarSource(4, 3);
        QTest::newRow("avatar side -1") << avatarSource(4, -1);
        QTest::newRow("food pizza") << giftFoodSource(u"pizza");
        QTest::newRow("app icon 64") << appIconSource(64);
        QTest::newRow("costume c17") << costumePartSource(u"c17");
        // resourcePath gives nothing for an address that is not qrc:, so it cannot open files
        // outside the resources.
        QTest::newRow("not a qrc address") << resourcePath(QStringLiteral("file:///etc/passwd"));
    }

    void unknownNamesGiveNoSource()
    {
        QFETCH(QString, source);
        QVERIFY(source.isEmpty());
    }
};

QTEST_MAIN(TestAssetResources)
#include "tst_asset_resources.moc"
