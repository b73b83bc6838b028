#include "assets/AssetPaths.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>

using namespace kelo::assets;

namespace {

// Renders a picture at the given size and tells how many pixels carry paint.
int paintedPixels(const QString &resource, QSize size)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return -1;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return painted;
}

} // namespace

class TestAssetResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mascotsRender_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QSize>("intrinsic");
        QTest::newRow("pink") << QStringLiteral("pink") << QSize(649, 733);
        QTest::newRow("brown") << QStringLiteral("brown") << QSize(620, 752);
        QTest::newRow("yellow") << QStringLiteral("yellow") << QSize(625, 771);
    }

    void mascotsRender()
    {
        QFETCH(QString, variant);
        QFETCH(QSize, intrinsic);
        const QString path = resourcePath(mascotSource(variant));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(QSvgRenderer(path).defaultSize(), intrinsic);
        // The sizes screens draw them at: chat tiles, onboarding, the feeding pop-up.
        for (const int side : {30, 48, 120, 240}) {
            const int painted = paintedPixels(path, QSize(side, side));
            QVERIFY2(painted > side * side / 4, qPrintable(QStringLiteral("%1 at %2").arg(path).arg(side)));
        }
    }

    void unknownNamesGiveNoSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("mascot purple") << mascotSource(u"purple");
        QTest::newRow("mascot empty") << mascotSource(u"");
        QTest::newRow("avatar pair 0") << avatarSource(0, 1);
        QTest::newRow("avatar pair 11") << avatarSource(11, 0);
        QTest::newRow("avatar side 3") << avatarSource(4, 3);
        QTest::newRow("food pizza") << giftFoodSource(u"pizza");
    }

    void unknownNamesGiveNoSource()
    {
        QFETCH(QString, source);
        QVERIFY(source.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAssetResources)
#include "tst_asset_resources.moc"
