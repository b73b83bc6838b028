pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui

// The "Invite ta" picture: a dashed violet circle with a plus.
Item {
    id: root

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: Theme.palette.violet.s300
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 3]
            fillColor: Theme.palette.violet.s50

            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - 1
                radiusY: root.height / 2 - 1
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
    Icon {
        anchors.centerIn: parent
        name: "plus"
        size: 22
        color: Theme.color.accent
    }
}
