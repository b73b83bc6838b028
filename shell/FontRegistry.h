#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelo::shell {

// Registers the design's four faces, each as a family of its own ("Silkscreen", "Silkscreen-Bold",
// "DMMono-Regular", "DMMono-Medium"), so a screen picks a weight by family name.
class FontRegistry {
public:
    struct Face {
        QString resource; // a path in the resource system
        QString family; // the family the face is registered under
    };

    static QList<Face> designFaces();

    // Registers every face under its family and adds the emoji and CJK fallbacks for our families.
    // Returns the families registered; a face that fails to load is left out (and logged).
    static QStringList registerDesignFonts();

    // Returns the TrueType/OpenType font `font` with its naming table replaced so that the face
    // reports `family` as its family. Returns an empty array when `font` is not a valid sfnt.
    static QByteArray withFamilyName(const QByteArray &font, const QString &family);
};

} // namespace kelo::shell
