pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The settings screens' header: back, the title and an optional "Waiting" pill.
Item {
    id: root

    property string title
    property bool waiting: false

    signal back

    implicitHeight: 56

    IconButton {
        objectName: "manageBack"
        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: I18n.t("chat.headerBack")
        onPress: root.back()

        Icon {
            anchors.centerIn: parent
            name: "chevron-left"
        }
    }
    Row {
        anchors.centerIn: parent
        spacing: Theme.space.s2

        Text {
            textFormat: Text.PlainText
            objectName: "manageTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
        Rectangle {
            objectName: "manageWaitingPill"
            visible: root.waiting
            anchors.verticalCenter: parent.verticalCenter
            width: pillText.implicitWidth + 12
            height: 20
            radius: 10
            color: Theme.palette.honey.s100

            Text {
                textFormat: Text.PlainText
                id: pillText

                anchors.centerIn: parent
                text: I18n.t("chat.waitingBadge")
                font.pixelSize: Theme.fontSize.xxs
                font.weight: Font.DemiBold
                color: Theme.palette.honey.s700
            }
        }
    }
}
