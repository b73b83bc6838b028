pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.ChatList

// The island's octopus for an agent avatar value: dressed when the value is a costume, else its
// mascot variant, else its picture (through the avatar component and the image cache), else the pink
// mascot.
Item {
    id: root

    property string avatar
    property real size: 38

    readonly property bool costume: AvatarRules.isCostumeValue(root.avatar)
    readonly property var variant: root.costume ? null : AvatarRules.agentMascotVariant(root.avatar)
    readonly property string picture: !root.costume && root.variant === null && /^https?:\/\//.test(root.avatar) ? AvatarRules.resolveAvatarSource(root.avatar) : ""

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    CostumeOctopus {
        anchors.centerIn: parent
        visible: root.costume
        value: root.costume ? root.avatar : ""
        // The dressed octopus is 7/6 as high as wide: fit it in the square.
        octopusWidth: root.size * 6 / 7
    }

    Ui.Mascot {
        anchors.centerIn: parent
        visible: !root.costume && root.picture === ""
        size: root.size
        variant: root.variant ?? "pink"
    }

    Ui.Avatar {
        anchors.centerIn: parent
        visible: root.picture !== ""
        size: root.size
        source: root.picture
        bg: "transparent"
        imageResizeMode: "contain"
    }
}
