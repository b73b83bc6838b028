import QtQuick
import Kelo.Ui
import Kelo.Gifts

// A stand-in chat bottom for the gift pieces: a composer row whose attachment toggle gives way to the
// feeding octopus, the food sliding over the field, the received card above, and the gift sheet.
Rectangle {
    id: root

    property alias sheet: sheet
    property alias card: card

    width: 480
    height: 800
    color: Theme.color.bgListDeep

    GiftReceivedCard {
        id: card

        x: Theme.space.s4
        y: Theme.space.s4
        width: root.width - 2 * Theme.space.s4
        spaceNo: "s1"
        octopusAvatar: ""
    }

    Rectangle {
        objectName: "composerRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: Theme.color.bgSurface

        Item {
            id: toggle

            x: Theme.space.s3
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40

            Icon {
                anchors.centerIn: parent
                name: "plus"
                visible: !mascot.shown
            }

            FeedMascotButton {
                id: mascot

                anchors.centerIn: parent
                avatar: ""
            }
        }

        Rectangle {
            id: field

            anchors.left: toggle.right
            anchors.leftMargin: Theme.space.s2
            anchors.right: parent.right
            anchors.rightMargin: Theme.space.s3
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            radius: 20
            color: Theme.color.bgSubtle

            FeedFoodSlide {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                fieldWidth: field.width - 20
                windowWidth: root.width
            }
        }
    }

    GiftSheet {
        id: sheet

        spaceNo: "s1"
        onClose: sheet.visible = false
        onSent: sheet.visible = false
    }
}
