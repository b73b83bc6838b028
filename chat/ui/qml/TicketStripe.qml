pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The row of small blocks along a boarding ticket's top edge, as many as fit the width.
Item {
    id: root

    property real blockWidth: 12
    property real blockHeight: 6
    property real gap: 8
    property color color: Theme.palette.violet.s400
    // Every other block in `altColor` (the blank ticket's pale stripe); transparent: all alike.
    property color altColor: "transparent"

    implicitHeight: root.blockHeight
    clip: true

    Row {
        spacing: root.gap

        Repeater {
            model: Math.max(0, Math.floor((root.width + root.gap) / (root.blockWidth + root.gap)))

            Rectangle {
                required property int index

                width: root.blockWidth
                height: root.blockHeight
                color: root.altColor.a > 0 && index % 2 === 1 ? root.altColor : root.color
            }
        }
    }
}
