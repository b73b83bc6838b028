pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui

// The tile behind an agent or costume avatar: a rounded square on strawberry 50 with a 2-point
// violet 100 border, or (for a user's costume) a borderless circle on violet 50. Its content is
// centred; the border is drawn over it.
Item {
    id: root

    property real size: 36
    property bool circle: false
    default property alias content: holder.data

    readonly property real cornerRadius: root.circle ? root.size / 2 : Math.round(0.3 * root.size)

    implicitWidth: root.size
    implicitHeight: root.size

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.circle ? Ui.Theme.palette.violet.s50 : Ui.Theme.palette.strawberry.s50
    }
    Item {
        id: holder

        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        visible: !root.circle
        border.width: 2
        border.color: Ui.Theme.palette.violet.s100
    }
}
