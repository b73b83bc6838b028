pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A horizontal dashed line: dashes of `dash` with `gap` between, `thickness` high.
Item {
    id: root

    property color color: Theme.color.borderSubtle
    property real thickness: 2
    property real dash: 6
    property real gap: 5

    implicitHeight: root.thickness
    clip: true

    Row {
        spacing: root.gap

        Repeater {
            model: Math.max(0, Math.ceil((root.width + root.gap) / (root.dash + root.gap)))

            Rectangle {
                width: root.dash
                height: root.thickness
                radius: root.thickness / 2
                color: root.color
            }
        }
    }
}
