pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui

// A small busy indicator: a three-quarter ring turning in `color`.
Item {
    id: root

    property color color: Theme.color.textPrimary
    property real size: 20
    property bool running: root.visible

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.role: Accessible.Animation

    Shape {
        id: ring

        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: root.color
            strokeWidth: Math.max(2, root.size / 9)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 2
                radiusY: root.size / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: root.running
        }
    }
}
