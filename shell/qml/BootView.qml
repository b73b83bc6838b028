pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The view shown while the program starts: the app background with a spinning progress ring.
Rectangle {
    id: root

    color: "#FAF9FC"

    Shape {
        id: ring

        anchors.centerIn: parent
        width: 32
        height: 32
        antialiasing: true

        ShapePath {
            strokeColor: Qt.rgba(0x19 / 255, 0x76 / 255, 0xD2 / 255, 0.2)
            strokeWidth: 4
            fillColor: "transparent"
            PathAngleArc {
                centerX: 16
                centerY: 16
                radiusX: 14
                radiusY: 14
                startAngle: 0
                sweepAngle: 360
            }
        }

        ShapePath {
            strokeColor: "#1976D2"
            strokeWidth: 4
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            strokeStyle: ShapePath.DashLine
            // Dash lengths are in stroke widths: 80 and an offset of 60 in the 32-unit box.
            dashPattern: [20, 20]
            dashOffset: 15
            PathAngleArc {
                centerX: 16
                centerY: 16
                radiusX: 14
                radiusY: 14
                startAngle: -90
                sweepAngle: 360
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
