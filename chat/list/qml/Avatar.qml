pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.ChatList

// One participant's picture. For a user: the picture `source` or the name's initial in a violet
// circle. For the agent ("ai"): its mascot, or its picture, on the strawberry tile. A costume value
// in `avatar` shows the dressed octopus. Unreadable values fall back, ending with the initial, a
// plain circle or the pink mascot.
Item {
    id: root

    // "user" or "ai"
    property string kind: "user"
    property string name
    property string source
    // The participant's avatar value (text or null).
    property var avatar: null
    property real size: 36

    readonly property var plan: AvatarRules.chatAvatarPlan(root.kind, root.name, root.source, root.avatar)
    readonly property string mode: root.plan.mode

    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size
    Accessible.role: Accessible.Graphic
    Accessible.name: root.name

    Ui.Avatar {
        objectName: "chatAvatarUser"
        anchors.fill: parent
        visible: root.mode === "initial"
        size: root.size
        shape: "circle"
        bg: Ui.Theme.palette.violet.s100
        fg: Ui.Theme.palette.violet.s700
        source: root.mode === "initial" ? root.plan.source : ""
        name: root.plan.initial
    }

    Rectangle {
        objectName: "chatAvatarPlain"
        anchors.fill: parent
        visible: root.mode === "plain"
        radius: root.size / 2
        color: Ui.Theme.palette.violet.s100
    }

    AvatarTile {
        objectName: "chatAvatarTile"
        anchors.fill: parent
        visible: root.mode === "costume" || root.mode === "mascot" || root.mode === "agentPicture"
        size: root.size
        circle: root.mode === "costume" && root.plan.circle

        CostumeOctopus {
            anchors.centerIn: parent
            visible: root.mode === "costume"
            value: root.mode === "costume" ? root.plan.value : ""
            octopusWidth: 0.82 * root.size
        }
        Ui.RoundedImage {
            id: agentPicture

            objectName: "chatAvatarPicture"
            anchors.fill: parent
            anchors.margins: 2
            radius: Math.max(0, Math.round(0.3 * root.size) - 2)
            visible: root.mode === "agentPicture" && agentPicture.status !== Ui.RoundedImage.Error
            source: root.mode === "agentPicture" ? root.plan.value : ""
            cover: true
        }
        Ui.Mascot {
            objectName: "chatAvatarMascot"
            anchors.centerIn: parent
            // A picture that cannot be loaded falls back to the pink mascot.
            visible: root.mode === "mascot" || (root.mode === "agentPicture" && agentPicture.status === Ui.RoundedImage.Error)
            variant: root.mode === "mascot" ? root.plan.value : "pink"
            size: 0.82 * root.size
        }
    }
}
