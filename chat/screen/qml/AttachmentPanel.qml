pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The row of attachment tiles under the composer: the gift entry, then Album and Camera.
//
// The gift tile is a slot filled by whoever owns the gift feature: `gift` is null (no tile) or
// { showBadge: bool (a strawberry dot at its corner), disabled: bool (dimmed and inert, e.g. while
// the octopus is being fed), onPress: function () }. Camera shows only where a camera exists.
Item {
    id: root

    property var gift: null
    property bool cameraAvailable: false

    signal pickAlbum
    signal pickCamera

    objectName: "attachmentPanel"
    implicitHeight: tiles.implicitHeight + Theme.space.s3 + Theme.space.s4

    Row {
        id: tiles

        x: Theme.space.s4
        y: Theme.space.s3
        spacing: Theme.space.s5

        PanelTile {
            testID: "attachGift"
            visible: root.gift !== null
            iconName: "gift"
            label: I18n.t("gift.panelEntry")
            badge: root.gift !== null && root.gift.showBadge === true
            disabled: root.gift !== null && root.gift.disabled === true
            onPress: {
                if (root.gift && typeof root.gift.onPress === "function")
                    root.gift.onPress();
            }
        }
        PanelTile {
            testID: "attachAlbum"
            iconName: "image"
            label: I18n.t("chat.panelAlbum")
            onPress: root.pickAlbum()
        }
        PanelTile {
            testID: "attachCamera"
            visible: root.cameraAvailable
            iconName: "camera"
            label: I18n.t("chat.panelCamera")
            onPress: root.pickCamera()
        }
    }

    component PanelTile: PressableScale {
        id: tile

        property string testID
        property string iconName
        property string label
        property bool badge: false

        objectName: tile.testID
        scaleTo: 0.94
        text: tile.label
        opacity: tile.disabled ? 0.4 : 1
        implicitWidth: 56
        implicitHeight: box.height + Theme.space.s1 + caption.implicitHeight

        Rectangle {
            id: box

            width: 56
            height: 56
            radius: Theme.radius.card
            color: tile.down ? Theme.palette.ink.s200 : Theme.palette.ink.s100

            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                size: 24
                color: Theme.color.textPrimary
            }
            Rectangle {
                objectName: tile.testID + "Badge"
                visible: tile.badge
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: -2
                width: 10
                height: 10
                radius: 5
                color: Theme.color.catStrawberry
                border.width: 2
                border.color: Theme.color.bgSurface
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: parent.radius + 3
                color: "transparent"
                border.width: 2
                border.color: Theme.focusRing.borderColor
                visible: tile.visualFocus
            }
        }
        Text {
            id: caption

            textFormat: Text.PlainText
            anchors.horizontalCenter: box.horizontalCenter
            anchors.top: box.bottom
            anchors.topMargin: Theme.space.s1
            text: tile.label
            font.pixelSize: Theme.fontSize.xxs
            color: Theme.color.textSecondary
        }
    }
}
