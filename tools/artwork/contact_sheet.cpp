// Renders every picture of kelo_assets, through the resource system and Qt's SVG renderer (what the
// screens use), onto a few review sheets:
//   mascots.png, parts-alone.png, parts-on-c01.png, part-thumbs.png, presets.png, avatars.png,
//   foods-icons.png
//
//   kelo_contact_sheet <output folder>

#include "assets/AssetPaths.h"
#include "assets/CostumeCatalog.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <functional>

using namespace kelo::assets;

namespace {

// Renders asset pictures into labelled tiles and packs each group into one grid image saved as a
// PNG. main builds lists of Tile values, each holding a size and a deferred drawing function, and
// passes each list to writeSheet. writeSheet sizes every grid cell by the largest tile, paints a
// title, runs each tile's draw at its cell position and saves the image. Vector pictures go
// through drawSvg, which fits them into a rectangle; whole costumes go through drawCostume, which
// layers parts in slot order. A failed save is reported and the remaining sheets are still
// written, but the exit code becomes 1.
const QColor kSheet(0xF4, 0xF2, 0xF7);
const QColor kLabel(0x6B, 0x66, 0x75);

// draw receives the tile's rectangle at its grid position; label is printed in the strip below the
// cell.
struct Tile {
    QString label;
    QSize size;
    std::function<void(QPainter &, const QRect &)> draw;
};

void drawSvg(QPainter &painter, const QString &qrcUrl, const QRectF &target)
{
    // A resource that fails to load or parse shows as a solid red rectangle instead of leaving the
    // tile blank.
    QSvgRenderer renderer(resourcePath(qrcUrl));
    if (!renderer.isValid()) {
        painter.fillRect(target, Qt::red);
        return;
    }
    // "contain" scaling, centred.
    const QSizeF natural = renderer.defaultSize();
    // Example: a 100x200 picture in a 180x210 tile gives scale min(1.8, 1.05) = 1.05, so it
    // renders 105x210 with 37.5 px left and right.
    const qreal scale = std::min(target.width() / natural.width(), target.height() / natural.height());
    const QSizeF size = natural * scale;
    renderer.render(&painter, QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size));
}

void drawCostume(QPainter &painter, const QList<QString> &parts, const QRectF &target)
{
    // Iterating the z order on the outside paints back to front whatever the order of parts; a
    // part with no slot, or a slot missing from COSTUME_Z_ORDER, is never drawn. Every part fills
    // the same target, so the layers share one canvas.
    for (const QLatin1String slot : COSTUME_Z_ORDER) {
        for (const QString &part : parts) {
            const CostumeSlot *owner = costumeSlotOf(part);
            if (owner && owner->key == slot)
                drawSvg(painter, costumePartSource(part), target);
        }
    }
}

bool writeSheet(const QString &file, const QString &title, const QList<Tile> &tiles, int columns)
{
    const int gap = 12, labelHeight = 22, titleHeight = 40;
    // Cells take the largest tile's size, so smaller tiles sit at the top left of their cell.
    int cellW = 0, cellH = 0;
    for (const Tile &tile : tiles) {
        cellW = std::max(cellW, tile.size.width());
        cellH = std::max(cellH, tile.size.height());
    }
    // Ceiling division: 7 tiles in 6 columns gives (7 + 5) / 6 = 2 rows.
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    // Example: six mascot tiles of at most 360x400 in 6 columns give a width of 12 + 6 * 372 =
    // 2244 and a height of 40 + 1 * 434 + 12 = 486.
    QImage sheet(gap + columns * (cellW + gap), titleHeight + rows * (cellH + labelHeight + gap) + gap,
        QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheet);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(kLabel);
    painter.drawText(QRect(gap, 0, sheet.width(), titleHeight), Qt::AlignVCenter, title);
    font.setPixelSize(13);
    painter.setFont(font);
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile &tile = tiles.at(i);
        const QPoint origin(
            gap + (i % columns) * (cellW + gap), titleHeight + (i / columns) * (cellH + labelHeight + gap));
        const QRect area(origin, tile.size);
        // Only the tile's own size is whitened; the rest of a larger cell keeps the sheet colour.
        painter.fillRect(area, Qt::white);
        tile.draw(painter, area);
        // The pen is reset for each label because a draw function may have changed it, as the
        // dashed bounds box does.
        painter.setPen(kLabel);
        painter.drawText(
            QRect(origin.x(), origin.y() + cellH, cellW, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, tile.label);
    }
    // The painter must release the image before saving so that all drawing is flushed into it.
    painter.end();
    if (!sheet.save(file)) {
        std::fprintf(stderr, "kelo_contact_sheet: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

Tile svgTile(const QString &label, const QString &url, QSize size)
{
    return {label, size, [url](QPainter &p, const QRect &r) { drawSvg(p, url, r); }};
}

Tile imageTile(const QString &label, const QString &url, QSize size)
{
    return {label, size, [url](QPainter &p, const QRect &r) {
                const QImage image(resourcePath(url));
                if (image.isNull()) {
                    p.fillRect(r, Qt::red);
                    return;
                }
                // Smaller images are drawn at their natural size at the top left; a larger image
                // is squeezed into the tile, each side capped on its own.
                p.drawImage(QRect(r.topLeft(), image.size().boundedTo(r.size())), image);
            }};
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication is needed before painting text onto an image.
    QGuiApplication app(argc, argv);
    // The argument list includes the program name, so exactly one user argument is accepted.
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kelo_contact_sheet <output folder>\n");
        return 2;
    }
    const QDir out(app.arguments().at(1));
    // mkpath creates the folder and any missing parents; on failure no sheet is written.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kelo_contact_sheet: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    bool ok = true;

    QList<Tile> mascots;
    // Each variant appears at review size and at 48 px, giving one row of three pairs.
    for (const char *variant : {"pink", "brown", "yellow"}) {
        const QString url = mascotSource(QLatin1String(variant));
        mascots << svgTile(QLatin1String(variant), url, QSize(360, 400));
        mascots << svgTile(QStringLiteral("%1 @48").arg(QLatin1String(variant)), url, QSize(48, 48));
    }
    ok &= writeSheet(out.filePath(QStringLiteral("mascots.png")), QStringLiteral("Mascots"), mascots, 6);

    QList<Tile> alone, onBody;
    const QSize partSize(180, 210);
    for (const QString &id : costumePartIds()) {
        alone << Tile {
            id, partSize, [id](QPainter &p, const QRect &r) {
                drawSvg(p, costumePartSource(id), r);
                const QRect box = costumeBounds(id);
                // Canvas units map to tile pixels by width, which matches the part's rendering
                // when the canvas fills the tile width.
                const qreal s = r.width() / qreal(COSTUME_CANVAS_WIDTH);
                p.setPen(QPen(QColor(0x3B, 0x86, 0xFF), 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(r.left() + box.x() * s, r.top() + box.y() * s, box.width() * s, box.height() * s));
            }};
        onBody << Tile {id, partSize, [id](QPainter &p, const QRect &r) {
                            QList<QString> parts {id};
                            // Body parts are shown alone; every other part is layered over body
                            // c01.
                            if (costumeSlotOf(id)->key != QLatin1String("body"))
                                parts << QStringLiteral("c01");
                            drawCostume(p, parts, r);
                        }};
    }
    ok &= writeSheet(out.filePath(QStringLiteral("parts-alone.png")),
        QStringLiteral("Costume parts alone (dashed: COSTUME_BOUNDS)"), alone, 15);
    ok &= writeSheet(
        out.filePath(QStringLiteral("parts-on-c01.png")), QStringLiteral("Costume parts on body c01"), onBody, 15);

    // Part thumbnails as the costume editor draws them: the part's box scaled to 78% of the square
    // and centred, the rest of the layer clipped away.
    QList<Tile> thumbs;
    for (const QString &id : costumePartIds()) {
        thumbs << Tile {id, QSize(64, 64), [id](QPainter &p, const QRect &r) {
                            const QRect box = costumeBounds(id);
                            // The part's bounds box, not the whole canvas, is scaled to 78% of the
                            // square. Example: a 100x50 box in a 64 px tile gives scale 0.4992.
                            const qreal scale = r.width() * 0.78 / std::max(box.width(), box.height());
                            const QPointF centre = QRectF(box).center() * scale;
                            p.save();
                            p.setClipRect(r);
                            // The canvas origin is shifted so the box centre lands on the tile
                            // centre; the 0.5 aims at the pixel centre. The clip hides the rest of
                            // the canvas.
                            drawSvg(p, costumePartSource(id),
                                QRectF(QPointF(r.center().x() + 0.5 - centre.x(), r.center().y() + 0.5 - centre.y()),
                                    QSizeF(COSTUME_CANVAS_WIDTH, COSTUME_CANVAS_HEIGHT) * scale));
                            p.restore();
                        }};
    }
    ok &= writeSheet(
        out.filePath(QStringLiteral("part-thumbs.png")), QStringLiteral("Part thumbnails (64)"), thumbs, 21);

    QList<Tile> presets;
    for (const CostumePreset &preset : COSTUME_PRESETS) {
        QList<QString> parts;
        // Empty slots are skipped; drawCostume reorders the parts by z anyway.
        for (const CostumeSlot &slot : COSTUME_SLOTS) {
            if (!preset.part(slot.key).isEmpty())
                parts << QString(preset.part(slot.key));
        }
        presets << Tile {
            QString(preset.id), QSize(300, 350), [parts](QPainter &p, const QRect &r) { drawCostume(p, parts, r); }};
        // The same costume at 30x35 checks legibility at small size.
        presets << Tile {
            QStringLiteral("@30"), QSize(30, 35), [parts](QPainter &p, const QRect &r) { drawCostume(p, parts, r); }};
    }
    ok &= writeSheet(out.filePath(QStringLiteral("presets.png")), QStringLiteral("The eleven presets"), presets, 8);

    QList<Tile> avatars;
    // Index 0 is the cover and 1 and 2 are the pair members; four tiles per pair in 8 columns puts
    // two pairs on each row.
    for (int pair = 1; pair <= 10; ++pair) {
        avatars << svgTile(QStringLiteral("%1 cover").arg(pair), avatarSource(pair, 0), QSize(400, 200));
        avatars << svgTile(QStringLiteral("%1-1").arg(pair), avatarSource(pair, 1), QSize(200, 200));
        avatars << svgTile(QStringLiteral("%1-2").arg(pair), avatarSource(pair, 2), QSize(200, 200));
        avatars << Tile {QStringLiteral("@36"), QSize(36, 36),
            [pair](QPainter &p, const QRect &r) { drawSvg(p, avatarSource(pair, 1), r); }};
    }
    ok &= writeSheet(out.filePath(QStringLiteral("avatars.png")), QStringLiteral("Avatar pairs"), avatars, 8);

    QList<Tile> misc;
    for (const char *food : {"shrimp", "fish", "crab", "square"}) {
        misc << svgTile(QLatin1String(food), giftFoodSource(QLatin1String(food)), QSize(200, 200));
        misc << svgTile(QStringLiteral("@22"), giftFoodSource(QLatin1String(food)), QSize(22, 22));
    }
    misc << svgTile(
        QStringLiteral("push_mascot"), QStringLiteral("qrc:/kelo/assets/push-icons/push_mascot.svg"), QSize(200, 200));
    // Raster icons go through imageTile because the SVG renderer cannot draw them.
    for (const char *icon : {"icons/128x128@2x.png", "icons/128x128.png", "icons/32x32.png"})
        misc << imageTile(
            QLatin1String(icon), QStringLiteral("qrc:/kelo/assets/") + QLatin1String(icon), QSize(256, 256));
    ok &= writeSheet(out.filePath(QStringLiteral("foods-icons.png")), QStringLiteral("Gift foods and icons"), misc, 8);
    // A nonzero exit means at least one sheet failed to save.
    return ok ? 0 : 1;
}
