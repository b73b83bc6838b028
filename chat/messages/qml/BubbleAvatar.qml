pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The avatar a bubble shows when its host gives no avatar component of its own: the agent's pink
// mascot on its tile, or a person's picture address or initial. Hosts that resolve avatar values
// (preset keys, costumes) hand MessageBubble their own component with the same properties.
Item {
    id: root

    // "user" or "ai"
    property string kind: "user"
    property string name
    // The participant's avatar value (text or null).
    property var avatar: null
    property real size: 30

    readonly property string pictureAddress: {
        const value = typeof root.avatar === "string" ? root.avatar.trim() : "";
        return /^https?:\/\//i.test(value) ? value : "";
    }

    implicitWidth: root.size
    implicitHeight: root.size

    Rectangle {
        visible: root.kind === "ai"
        anchors.fill: parent
        radius: Math.round(0.3 * root.size)
        color: Theme.palette.strawberry.s50
        border.width: 1.5
        border.color: Theme.palette.violet.s100

        Mascot {
            anchors.centerIn: parent
            size: root.size * 0.86
            variant: "pink"
        }
    }

    Avatar {
        visible: root.kind !== "ai"
        anchors.fill: parent
        size: root.size
        shape: "circle"
        bg: Theme.palette.violet.s100
        fg: Theme.palette.violet.s700
        source: root.pictureAddress
        name: root.name
    }
}
