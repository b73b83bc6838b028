// The composed octopus: one picture drawn from its layers at 48 and 96 points, and the pictures of
// a list of 30 islands (each island's private-row octopus and the user's own costume in the group
// picture) asked for cold (nothing cached, every SVG parsed anew) and warm (every picture cached:
// no drawing at all). Run: bench_octopus [-callgrind | -iterations N].
#include "assets/CostumeCatalog.h"
#include "chat/costume/CostumeCodec.h"
#include "chat/costume/OctopusCache.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::chat;

namespace {

// 30 islands: the agents wear the eleven presets and random costumes, the users random ones.
QStringList islandValues()
{
    QRandomGenerator random(7);
    QStringList values;
    for (int i = 0; i < 30; ++i) {
        const auto &presets = kelo::assets::COSTUME_PRESETS;
        values << encodeCostume(i < int(presets.size()) ? presetCostume(presets[size_t(i)]) : randomCostume(random));
        values << encodeCostume(randomCostume(random));
    }
    return values;
}

void drawList(OctopusCache &cache, const QStringList &values)
{
    for (qsizetype i = 0; i < values.size(); i += 2) {
        cache.picture(values.at(i), QSize(39, 46)); // the private row: 0.82 x 48
        cache.picture(values.at(i + 1), QSize(21, 24)); // the group picture's half: 0.86 x 24
    }
}

} // namespace

class BenchOctopus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void composeOne_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("48") << 48;
        QTest::newRow("96") << 96;
    }
    // Drawing only: the layers' SVGs are parsed once per run and kept.
    void composeOne()
    {
        QFETCH(int, width);
        OctopusRenderer renderer;
        const QStringList layers = presetCostume(kelo::assets::COSTUME_PRESETS[5]).layers(); // six layers
        const QSize size(width, width * 7 / 6);
        renderer.compose(layers, size);
        QBENCHMARK
        {
            renderer.compose(layers, size);
        }
    }

    // A fresh cache and renderer every round: SVG parsing and 60 drawings.
    void listCold()
    {
        const QStringList values = islandValues();
        int compositions = 0;
        QBENCHMARK
        {
            OctopusCache cache;
            drawList(cache, values);
            compositions = cache.stats().compositions;
        }
        qInfo("cold: %d pictures drawn for %lld requests", compositions, qlonglong(values.size()));
    }

    // The same list shown again: memory hits only.
    void listWarm()
    {
        const QStringList values = islandValues();
        OctopusCache cache;
        drawList(cache, values);
        const int before = cache.stats().compositions;
        QBENCHMARK
        {
            drawList(cache, values);
        }
        QCOMPARE(cache.stats().compositions, before);
        qInfo("warm: %d pictures drawn after the first pass, %d memory hits", cache.stats().compositions - before,
            cache.stats().memoryHits);
    }
};

QTEST_MAIN(BenchOctopus)
#include "bench_octopus.moc"
