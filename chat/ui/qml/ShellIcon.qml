pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui

// The currency glyph: a honey-coloured scallop shell, optionally with its ribs drawn.
Item {
    id: root

    property real size: 15
    property color stroke: Theme.palette.honey.s700
    // The shell's body; transparent gives a line glyph (white on the Me tab's card).
    property color fill: Theme.palette.honey.s500
    property bool ribs: false

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        // The fan of the shell and its hinge.
        ShapePath {
            strokeColor: root.stroke
            strokeWidth: 1.8
            fillColor: root.fill
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            PathSvg {
                path: "M12 19.6L3.6 10.4C3.6 6 7.4 2.8 12 2.8s8.4 3.2 8.4 7.6Z"
                      + "M9.2 19.4h5.6l-.9 2.4h-3.8z"
            }
        }
        ShapePath {
            strokeColor: root.ribs ? root.stroke : "transparent"
            strokeWidth: 1.4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathSvg {
                path: "M12 19.6V3.6M12 19.6L8.2 4.2M12 19.6l3.8-15.4M12 19.6L5 7.2M12 19.6l7-12.4"
            }
        }
    }
}
