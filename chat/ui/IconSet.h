#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kelo::ui {

// The line icons: outlines in a 24 by 24 box as SVG path data, drawn layer by layer.
struct IconLayer {
    enum class Paint {
        Stroke, // outline in the icon's colour
        Fill, // solid in the icon's colour
        SoftFill, // solid in violet 100 (the filled shell)
        SurfaceFill, // solid in the surface colour (the filled home's door)
        SurfaceStroke, // outline in the surface colour (the ticked disc)
    };
    Paint paint;
    QString path;
};

class IconSet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Every name the kit draws.
    static QStringList names();
    // The layers of `name`, bottom first, in its filled form when `filled` and it has one; empty for
    // an unknown name.
    static QList<IconLayer> layers(const QString &name, bool filled);
    static bool hasFilledForm(const QString &name);

    // For QML: [{paint: "stroke" | "fill" | "softFill" | "surfaceFill" | "surfaceStroke", path}].
    Q_INVOKABLE static QVariantList layerList(const QString &name, bool filled);
    Q_INVOKABLE static bool contains(const QString &name);
};

} // namespace kelo::ui
