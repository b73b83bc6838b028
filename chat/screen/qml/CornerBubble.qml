pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A rounded rectangle whose four corners may differ (a chat bubble's tail corner), with a border.
Shape {
    id: root

    property real radius: 20
    property real topLeft: root.radius
    property real topRight: root.radius
    property real bottomRight: root.radius
    property real bottomLeft: root.radius
    property color fill: "white"
    property color border: "transparent"
    property real borderWidth: 1

    antialiasing: true

    ShapePath {
        fillColor: root.fill
        strokeColor: root.border
        strokeWidth: root.border.a > 0 ? root.borderWidth : -1
        startX: root.topLeft
        startY: 0

        PathLine {
            x: root.width - root.topRight
            y: 0
        }
        PathArc {
            x: root.width
            y: root.topRight
            radiusX: root.topRight
            radiusY: root.topRight
        }
        PathLine {
            x: root.width
            y: root.height - root.bottomRight
        }
        PathArc {
            x: root.width - root.bottomRight
            y: root.height
            radiusX: root.bottomRight
            radiusY: root.bottomRight
        }
        PathLine {
            x: root.bottomLeft
            y: root.height
        }
        PathArc {
            x: 0
            y: root.height - root.bottomLeft
            radiusX: root.bottomLeft
            radiusY: root.bottomLeft
        }
        PathLine {
            x: 0
            y: root.topLeft
        }
        PathArc {
            x: root.topLeft
            y: 0
            radiusX: root.topLeft
            radiusY: root.topLeft
        }
    }
}
