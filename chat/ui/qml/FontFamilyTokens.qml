pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property string pixel: "Silkscreen"
    readonly property string pixelBold: "Silkscreen-Bold"
    readonly property string mono: "DMMono-Regular"
    readonly property string monoMedium: "DMMono-Medium"
}
