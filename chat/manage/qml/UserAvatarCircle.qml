pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.ChatList as ChatList
import Kelo.Costume

// A person's avatar in a circle: a costume value as the octopus figure, a preset avatar key as its
// picture, anything else as an empty circle.
Rectangle {
    id: root

    property var avatar: null
    property real size: 56

    readonly property string value: typeof root.avatar === "string" ? root.avatar : ""
    readonly property bool costume: ChatList.AvatarRules.isCostumeValue(root.value)
    readonly property string picture: root.costume ? "" : ChatList.AvatarRules.resolveAvatarSource(root.value)

    width: root.size
    height: root.size
    radius: root.size / 2
    color: Theme.palette.violet.s50
    Accessible.ignored: true

    OctoAvatar {
        visible: root.costume
        anchors.centerIn: parent
        width: 0.8 * root.size
        value: root.costume ? root.value : ""
    }
    RoundedImage {
        visible: root.picture !== ""
        anchors.fill: parent
        radius: root.size / 2
        source: root.picture
        cover: true
    }
}
