pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.ChatList

// An island's picture from its two people: both pictures side by side (composite), the preset
// pair's joint cover, or else the pink mascot tile.
Item {
    id: root

    // The island's members: a list of { participantType, avatar, ... }.
    property var members: []
    property real size: 48
    // This device's saved costume for the user ({ v, base }) or null.
    property var selfCostumeEntry: null
    property var pendingPartnerAvatar: null

    readonly property var plan: AvatarRules.groupAvatarPlan(root.members, root.selfCostumeEntry,
                                                            root.pendingPartnerAvatar)
    readonly property string mode: root.plan.mode

    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size
    Accessible.ignored: true

    component Half: Item {
        id: half

        required property var value
        required property real side

        width: half.side
        height: half.side

        CostumeOctopus {
            anchors.centerIn: parent
            visible: half.value.costume
            value: half.value.costume ? half.value.value : ""
            octopusWidth: 0.86 * half.width
        }
        Ui.RoundedImage {
            anchors.fill: parent
            visible: !half.value.costume
            source: half.value.costume ? "" : half.value.value
            cover: false
        }
    }

    AvatarTile {
        objectName: "groupAvatarTile"
        anchors.fill: parent
        visible: root.mode !== "mascot"
        size: root.size

        Row {
            objectName: "groupAvatarComposite"
            anchors.centerIn: parent
            visible: root.mode === "composite"
            width: root.size
            height: root.size / 2

            Half {
                objectName: "groupAvatarSelf"
                value: root.plan.self
                side: root.size / 2
            }
            Half {
                objectName: "groupAvatarPartner"
                value: root.plan.partner
                side: root.size / 2
            }
        }
        Ui.RoundedImage {
            objectName: "groupAvatarCover"
            anchors.centerIn: parent
            visible: root.mode === "cover"
            width: root.size
            height: root.size / 2
            source: root.mode === "cover" ? root.plan.cover : ""
            cover: false
        }
    }

    Avatar {
        objectName: "groupAvatarMascot"
        anchors.fill: parent
        visible: root.mode === "mascot"
        kind: "ai"
        size: root.size
    }
}
