pragma ComponentBehavior: Bound
import QtQuick

// One shadow of the design: colour, vertical offset, blur and opacity.
QtObject {
    property color color: "#000000"
    property real offsetY: 0
    property real blur: 0
    property real opacity: 0
}
