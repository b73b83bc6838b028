pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A white card of the settings screens; its children stack in a column.
Rectangle {
    id: root

    default property alias content: column.data

    implicitHeight: column.implicitHeight + 2 * Theme.space.s2
    height: root.visible ? root.implicitHeight : 0
    radius: Theme.radius.card
    color: Theme.color.bgSurface
    border.width: 1
    border.color: Theme.color.borderSubtle

    Column {
        id: column

        x: Theme.space.s2
        y: Theme.space.s2
        width: root.width - 2 * Theme.space.s2
    }
}
