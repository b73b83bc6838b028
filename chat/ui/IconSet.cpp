/*
 * Maps an icon name to the layers that draw it, where each layer is a paint kind and one SVG path
 * string on a 24-unit grid. Every icon has an outline form and optionally a filled form; both
 * forms are built once into a static hash on first use and afterwards only read. layers() picks
 * the filled form when it is asked for and present, and otherwise the outline. layerList() turns
 * the chosen layers into maps of paint name and path for QML. names() keeps its own hand-written
 * list in table order, so an icon added to table() has to be added there too for it to be listed.
 */
#include "IconSet.h"

#include <QHash>
#include <QVariantMap>

namespace kelo::ui {

namespace {

using Paint = IconLayer::Paint;

// Both forms of one icon, each a list of layers; an empty filled list makes layers() fall back to
// outline.
struct IconForms {
    QList<IconLayer> outline;
    QList<IconLayer> filled; // empty: the icon has no filled form
};

// A one-layer form that only strokes `path`; the path text is read as Latin-1 byte for byte.
QList<IconLayer> stroke(const char *path)
{
    return {{Paint::Stroke, QString::fromLatin1(path)}};
}

// Shared outlines of the forms that have a filled variant.
// A scallop: a fan with a scalloped rim, ribs running to the hinge, and the hinge's ears.
constexpr const char *kShellBody = "M12 19L3.2 10.6A2.6 2.6 0 0 1 6.2 5.6 2.6 2.6 0 0 1 10 3.6 2.6 2.6 0 0 1 14 3.6 "
                                   "2.6 2.6 0 0 1 17.8 5.6 2.6 2.6 0 0 1 20.8 10.6Z";
// Each rib starts at the hinge point 12,19, where kShellBody also begins; it is kept apart from
// the body so the filled shell soft-fills the body alone and strokes the ribs over it.
constexpr const char *kShellRibs = "M12 19L6.2 5.6M12 19L10 3.6M12 19L14 3.6M12 19L17.8 5.6";
constexpr const char *kShellHinge = "M9 19h6l-1 2.5h-4z";
// Used unchanged for the outline stroke and for both layers of the filled form, so the fill and
// its stroke follow one edge.
constexpr const char *kMessageCircle
    = "M21 11.5a8.4 8.4 0 0 1-.9 3.8 8.5 8.5 0 0 1-7.6 4.7 8.4 8.4 0 0 1-3.8-.9L3 21l1.9-5.7a8.4 8.4 0 0 1-.9-3.8 "
      "8.5 8.5 0 0 1 4.7-7.6 8.4 8.4 0 0 1 3.8-.9h.5a8.5 8.5 0 0 1 8 8z";
// The house without its door: the outline form appends kHomeDoorLine as a stroke, while the filled
// form paints kHomeDoor in the surface colour over the filled body instead.
constexpr const char *kHomeBody = "M3 9.5L12 3l9 6.5V20a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z";
constexpr const char *kHomeDoorLine = "M9 22v-8h6v8";
constexpr const char *kHomeDoor = "M9.5 22v-6.5a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1V22z";
constexpr const char *kUserHead = "M12 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8z";
// kUserBodyLine is the open shoulder curve for strokes; kUserBody below is the same curve closed
// with z so it can be filled.
constexpr const char *kUserBodyLine = "M20 21v-2a4 4 0 0 0-4-4H8a4 4 0 0 0-4 4v2";
constexpr const char *kUserBody = "M20 21v-2a4 4 0 0 0-4-4H8a4 4 0 0 0-4 4v2z";

// Built on the first call by the immediately invoked lambda and afterwards only read; its keys are
// the same names that names() lists.
const QHash<QString, IconForms> &table()
{
    static const QHash<QString, IconForms> icons = [] {
        QHash<QString, IconForms> t;
        t.insert(QStringLiteral("chevron-left"), {stroke("M15 18l-6-6 6-6"), {}});
        t.insert(QStringLiteral("chevron-right"), {stroke("M9 18l6-6-6-6"), {}});
        t.insert(QStringLiteral("copy"),
            {stroke("M10 8h10a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H10a2 2 0 0 1-2-2V10a2 2 0 0 1 2-2z"
                    "M4 16a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2"),
                {}});
        t.insert(QStringLiteral("quote"),
            {stroke("M10 11H6a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1v4c0 3-1.5 5-4 6"
                    "M19 11h-4a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1v4c0 3-1.5 5-4 6"),
                {}});
        t.insert(QStringLiteral("bell"),
            {stroke("M6 8a6 6 0 0 1 12 0c0 7 3 9 3 9H3s3-2 3-9M10.3 21a1.94 1.94 0 0 0 3.4 0"), {}});
        t.insert(QStringLiteral("shield"), {stroke("M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z"), {}});
        t.insert(QStringLiteral("hexagon"),
            {stroke("M21 16V8a2 2 0 0 0-1-1.73l-7-4a2 2 0 0 0-2 0l-7 4A2 2 0 0 0 3 8v8a2 2 0 0 0 1 1.73l7 4a2 2 0 0 0 "
                    "2 0l7-4A2 2 0 0 0 21 16z"),
                {}});
        // Body, ribs and hinge joined into one path string; this works because each part begins
        // with its own M command, so no segment joins the end of the previous part.
        const QString shellLines
            = QString::fromLatin1(kShellBody) + QString::fromLatin1(kShellRibs) + QString::fromLatin1(kShellHinge);
        // The filled shell keeps the full line drawing on top of a soft fill of the body alone, so
        // the ribs and hinge stay visible.
        t.insert(QStringLiteral("shell"),
            {{{Paint::Stroke, shellLines}},
                {{Paint::SoftFill, QString::fromLatin1(kShellBody)}, {Paint::Stroke, shellLines}}});
        t.insert(QStringLiteral("users"),
            {stroke("M16 21v-2a4 4 0 0 0-4-4H6a4 4 0 0 0-4 4v2M9 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8z"
                    "M22 21v-2a4 4 0 0 0-3-3.87M16 3.13a4 4 0 0 1 0 7.75"),
                {}});
        t.insert(QStringLiteral("activity"), {stroke("M22 12h-4l-3 9L9 3l-3 9H2"), {}});
        t.insert(QStringLiteral("lock"),
            {stroke("M5 11h14a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2zM7 11V7a5 5 0 0 1 10 0v4"),
                {}});
        t.insert(QStringLiteral("plus"), {stroke("M12 5v14M5 12h14"), {}});
        t.insert(QStringLiteral("close"), {stroke("M18 6L6 18M6 6l12 12"), {}});
        t.insert(QStringLiteral("alert-triangle"),
            {stroke("M10.29 3.86L1.82 18a2 2 0 0 0 1.71 3h16.94a2 2 0 0 0 1.71-3L13.71 3.86a2 2 0 0 0-3.42 0z"
                    "M12 9v4M12 17h.01"),
                {}});
        t.insert(QStringLiteral("refresh"),
            {stroke("M23 4v6h-6M1 20v-6h6M3.51 9a9 9 0 0 1 14.85-3.36L23 10M1 14l4.64 4.36A9 9 0 0 0 20.49 15"), {}});
        t.insert(QStringLiteral("rotate"), {stroke("M1 4v6h6M3.51 15a9 9 0 1 0 2.13-9.36L1 10"), {}});
        t.insert(QStringLiteral("info"), {stroke("M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20zM12 16v-4M12 8h.01"), {}});
        t.insert(QStringLiteral("clock"), {stroke("M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20zM12 6v6l4 2"), {}});
        t.insert(QStringLiteral("send"), {stroke("M22 2L11 13M22 2l-7 20-4-9-9-4z"), {}});
        t.insert(QStringLiteral("share"),
            {stroke("M18 8a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM6 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z"
                    "M18 22a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM8.59 13.51l6.83 3.98M15.41 6.51l-6.82 3.98"),
                {}});
        t.insert(QStringLiteral("mail-card"),
            {stroke("M4 4h16a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2zM22 6l-10 7L2 6"), {}});
        t.insert(QStringLiteral("message-circle"),
            {stroke(kMessageCircle),
                {{Paint::Fill, QString::fromLatin1(kMessageCircle)},
                    {Paint::Stroke, QString::fromLatin1(kMessageCircle)}}});
        // In the filled form the body is filled and stroked without the door line, and the door is
        // painted in the surface colour after them, so it shows through the fill.
        t.insert(QStringLiteral("home"),
            {{{Paint::Stroke, QString::fromLatin1(kHomeBody) + QString::fromLatin1(kHomeDoorLine)}},
                {{Paint::Fill, QString::fromLatin1(kHomeBody)}, {Paint::Stroke, QString::fromLatin1(kHomeBody)},
                    {Paint::SurfaceFill, QString::fromLatin1(kHomeDoor)}}});
        // The filled form joins the closed body and the head into one path, filled and then
        // stroked with the same path.
        t.insert(QStringLiteral("user"),
            {{{Paint::Stroke, QString::fromLatin1(kUserBodyLine) + QString::fromLatin1(kUserHead)}},
                {{Paint::Fill, QString::fromLatin1(kUserBody) + QString::fromLatin1(kUserHead)},
                    {Paint::Stroke, QString::fromLatin1(kUserBody) + QString::fromLatin1(kUserHead)}}});
        t.insert(QStringLiteral("check"), {stroke("M20 6L9 17l-5-5"), {}});
        // Two speech bubbles: the small one is cut out of the large one by a surface-coloured rim.
        t.insert(QStringLiteral("wechat"),
            {{{Paint::Fill,
                  QStringLiteral("M9.2 2.8C5 2.8 1.6 5.6 1.6 9.1c0 2 1.1 3.7 2.8 4.9L3.7 16.4l2.8-1.4"
                                 "c.9.3 1.8.4 2.7.4 4.2 0 7.6-2.8 7.6-6.3S13.4 2.8 9.2 2.8z")},
                 {Paint::SurfaceFill, QStringLiteral("M6.4 7.9a1 1 0 1 0 0 .1zM11.6 7.9a1 1 0 1 0 0 .1z")},
                 {Paint::SurfaceStroke,
                     QStringLiteral("M16.4 10.6c-3.4 0-6.2 2.3-6.2 5.1s2.8 5.1 6.2 5.1"
                                    "c.7 0 1.4-.1 2-.3l2.3 1.1-.6-1.9c1.4-.9 2.4-2.4 2.4-4"
                                    "0-2.8-2.8-5.1-6.1-5.1z")},
                 {Paint::Fill,
                     QStringLiteral("M16.4 10.6c-3.4 0-6.2 2.3-6.2 5.1s2.8 5.1 6.2 5.1c.7 0 1.4-.1 2-.3"
                                    "l2.3 1.1-.6-1.9c1.4-.9 2.4-2.4 2.4-4 0-2.8-2.8-5.1-6.1-5.1z")},
                 {Paint::SurfaceFill, QStringLiteral("M14.2 14.6a.8.8 0 1 0 0 .1zM18.6 14.6a.8.8 0 1 0 0 .1z")}},
                {}});
        // Three dots, each a circle drawn as two arcs and filled; with no filled form, layers()
        // returns this same fill whether or not a filled form is requested.
        t.insert(QStringLiteral("ellipsis"),
            {{{Paint::Fill,
                 QStringLiteral("M3 12a2 2 0 1 0 4 0 2 2 0 1 0-4 0zM10 12a2 2 0 1 0 4 0 2 2 0 1 0-4 0z"
                                "M17 12a2 2 0 1 0 4 0 2 2 0 1 0-4 0z")}},
                {}});
        t.insert(QStringLiteral("pencil"), {stroke("M17 3a2.83 2.83 0 1 1 4 4L7.5 20.5 2 22l1.5-5.5zM15 5l4 4"), {}});
        // The ring and check mark are stroked in the surface colour over a filled disc; this one
        // form serves both requests.
        t.insert(QStringLiteral("circle-check"),
            {{{Paint::Fill, QStringLiteral("M12 2a10 10 0 1 0 0 20 10 10 0 1 0 0-20z")},
                 {Paint::SurfaceStroke, QStringLiteral("M12 2a10 10 0 1 0 0 20 10 10 0 1 0 0-20zM7.5 12.2l3 3 6-6")}},
                {}});
        t.insert(QStringLiteral("image"),
            {stroke("M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"
                    "M8.5 10a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3zM21 15l-5-5L5 21"),
                {}});
        t.insert(QStringLiteral("camera"),
            {stroke("M23 19a2 2 0 0 1-2 2H3a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h4l2-3h6l2 3h4a2 2 0 0 1 2 2z"
                    "M12 17a4 4 0 1 0 0-8 4 4 0 0 0 0 8z"),
                {}});
        t.insert(QStringLiteral("gift"),
            {stroke("M20 12v10H4V12M2 7h20v5H2zM12 22V7M12 7H7.5a2.5 2.5 0 0 1 0-5C11 2 12 7 12 7z"
                    "M12 7h4.5a2.5 2.5 0 0 0 0-5C13 2 12 7 12 7z"),
                {}});
        t.insert(QStringLiteral("mic"),
            {stroke("M12 1a3 3 0 0 0-3 3v8a3 3 0 0 0 6 0V4a3 3 0 0 0-3-3zM19 10v2a7 7 0 0 1-14 0v-2M12 19v4M8 23h8"),
                {}});
        t.insert(QStringLiteral("keyboard"),
            {stroke("M4 5h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z"
                    "M6 9h.01M10 9h.01M14 9h.01M18 9h.01M6 12.5h.01M10 12.5h.01M14 12.5h.01M18 12.5h.01M8 16h8"),
                {}});
        t.insert(QStringLiteral("monitor"),
            {stroke("M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2zM8 21h8M12 17v4"), {}});
        return t;
    }();
    return icons;
}

// Gives the name layerList() hands to QML for each paint kind; the trailing return is reached only
// by a value outside the enum and gives an empty string.
QString paintName(Paint paint)
{
    switch (paint) {
    case Paint::Stroke:
        return QStringLiteral("stroke");
    case Paint::Fill:
        return QStringLiteral("fill");
    case Paint::SoftFill:
        return QStringLiteral("softFill");
    case Paint::SurfaceFill:
        return QStringLiteral("surfaceFill");
    case Paint::SurfaceStroke:
        return QStringLiteral("surfaceStroke");
    }
    return {};
}

} // namespace

// Written out by hand in the order of table(); a name missing here is still found by layers() and
// contains(), but is not listed.
QStringList IconSet::names()
{
    return {QStringLiteral("chevron-left"), QStringLiteral("chevron-right"), QStringLiteral("copy"),
        QStringLiteral("quote"), QStringLiteral("bell"), QStringLiteral("shield"), QStringLiteral("hexagon"),
        QStringLiteral("shell"), QStringLiteral("users"), QStringLiteral("activity"), QStringLiteral("lock"),
        QStringLiteral("plus"), QStringLiteral("close"), QStringLiteral("alert-triangle"), QStringLiteral("refresh"),
        QStringLiteral("rotate"), QStringLiteral("info"), QStringLiteral("clock"), QStringLiteral("send"),
        QStringLiteral("share"), QStringLiteral("mail-card"), QStringLiteral("message-circle"), QStringLiteral("home"),
        QStringLiteral("user"), QStringLiteral("check"), QStringLiteral("wechat"), QStringLiteral("ellipsis"),
        QStringLiteral("pencil"), QStringLiteral("circle-check"), QStringLiteral("image"), QStringLiteral("camera"),
        QStringLiteral("gift"), QStringLiteral("mic"), QStringLiteral("keyboard"), QStringLiteral("monitor")};
}

// An unknown name gives an empty list. A filled request for an icon without a filled form gives
// its outline: layers("check", true) returns the single stroke layer, while layers("home", true)
// returns the three filled-form layers.
QList<IconLayer> IconSet::layers(const QString &name, bool filled)
{
    const auto found = table().constFind(name);
    if (found == table().constEnd()) {
        return {};
    }
    // An icon whose filled list is empty is treated as having no filled form, whatever `filled`
    // says.
    return filled && !found->filled.isEmpty() ? found->filled : found->outline;
}

// False for unknown names as well, so it tells a caller exactly when passing `filled` changes what
// layers() returns.
bool IconSet::hasFilledForm(const QString &name)
{
    const auto found = table().constFind(name);
    return found != table().constEnd() && !found->filled.isEmpty();
}

// Each layer becomes a map with keys paint and path, where paint is the name from paintName(); an
// unknown icon gives an empty list, the same as layers().
QVariantList IconSet::layerList(const QString &name, bool filled)
{
    QVariantList list;
    for (const IconLayer &layer : layers(name, filled)) {
        list.append(
            QVariantMap {{QStringLiteral("paint"), paintName(layer.paint)}, {QStringLiteral("path"), layer.path}});
    }
    return list;
}

// Checks the table itself, not the list from names(), so the two answers differ if those lists
// ever drift apart.
bool IconSet::contains(const QString &name)
{
    return table().contains(name);
}

} // namespace kelo::ui
