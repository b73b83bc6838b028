pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A white card holding Me rows, one under another, clipped to its corners.
Item {
    id: root

    default property alias rows: column.data

    implicitHeight: column.implicitHeight

    Shadow {
        anchors.fill: frame
        cornerRadius: frame.radius
        token: Theme.shadows.md
    }
    Rectangle {
        id: frame

        anchors.fill: parent
        radius: Theme.radius.card
        color: Theme.color.bgSurface
    }
    Item {
        anchors.fill: parent
        clip: true

        Column {
            id: column

            width: parent.width
        }
    }
}
