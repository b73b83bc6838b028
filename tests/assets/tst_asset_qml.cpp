/*
 * Loads every asset picture through a real QML Image with a sourceSize width, the same way the
 * screens show them. load builds a one-line Image component on the shared engine. It waits while
 * the status is Loading, records the implicit size, and returns an empty string only for Ready.
 * imagesLoad checks that each source loads at its screen width, and missingPictureIsAnError checks
 * that an unknown costume file is reported.
 */
#include "assets/AssetPaths.h"
#include "assets/CostumeCatalog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::assets;

// The screens show these pictures with a QML Image and a sourceSize; this loads every one that way.
class TestAssetQml : public QObject {
    Q_OBJECT

private:
    // One engine is shared by every row and outlives each component and Image created from it.
    QQmlEngine engine;

    // Ready (1) or Error (3) of an Image showing the source at the given sourceSize width.
    QString load(const QString &source, int width, QSizeF *shown)
    {
        // The base URL gives the inline QML a qrc: location to resolve against. A QML error makes
        // create() return null, and that case returns the component's error text.
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\"; sourceSize.width: %2 }")
                              .arg(source)
                              .arg(width)
                              .toUtf8(),
            QUrl(QStringLiteral("qrc:/test/Probe.qml")));
        // The unique_ptr owns the created Image, so it is deleted on every return path.
        std::unique_ptr<QObject> image(component.create());
        if (!image)
            return component.errorString();
        // qrc pictures load synchronously; give an asynchronous load a moment in any case.
        for (int waited = 0; image->property("status").toInt() == 2 && waited < 5000; waited += 20)
            QTest::qWait(20);
        *shown = QSizeF(image->property("implicitWidth").toReal(), image->property("implicitHeight").toReal());
        // Status 1 (Ready) gives an empty string. Anything else, including Loading still not
        // finished after about 5000 ms, is reported as "status N".
        return image->property("status").toInt() == 1
            ? QString()
            : QStringLiteral("status %1").arg(image->property("status").toInt());
    }

private slots:
    // Test mode makes QStandardPaths return test-specific locations rather than the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row pairs a source with the width the screens ask for: 120 for the mascots, 148 for
    // costume parts, 96 for avatars, 60 for gift food.
    void imagesLoad_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("width");
        for (const char *variant : {"pink", "brown", "yellow"})
            QTest::addRow("mascot %s", variant) << mascotSource(QLatin1String(variant)) << 120;
        for (const QString &id : costumePartIds())
            QTest::addRow("costume %s", qPrintable(id)) << costumePartSource(id) << 148;
        for (int pair = 1; pair <= 10; ++pair) {
            for (int side = 0; side <= 2; ++side)
                QTest::addRow("avatar %d/%d", pair, side) << avatarSource(pair, side) << 96;
        }
        for (const char *food : {"shrimp", "fish", "crab", "square"})
            QTest::addRow("food %s", food) << giftFoodSource(QLatin1String(food)) << 60;
        QTest::newRow("push icon") << pushIconSource() << 64;
        QTest::newRow("window icon") << appIconSource(32) << 32;
    }

    void imagesLoad()
    {
        QFETCH(QString, source);
        QFETCH(int, width);
        QSizeF shown;
        const QString error = load(source, width, &shown);
        QVERIFY2(error.isEmpty(), qPrintable(source + QStringLiteral(": ") + error));
        // Only the width is set, so the height follows the picture's aspect. The implicit width
        // must round to exactly the requested width.
        QCOMPARE(qRound(shown.width()), width);
        QVERIFY(shown.height() > 0);
    }

    void missingPictureIsAnError()
    {
        QSizeF shown;
        // c99 is outside the costume catalogue, so the Image ends in Error (status 3) and load
        // returns non-empty text.
        QVERIFY(!load(QStringLiteral("qrc:/kelo/assets/costumes/c99.svg"), 148, &shown).isEmpty());
    }
};

QTEST_MAIN(TestAssetQml)
#include "tst_asset_qml.moc"
