pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property int regular: 400
    readonly property int medium: 500
    readonly property int bold: 700
    readonly property int black: 900
}
