pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.I18n

// The Messages tab's header: the title on the left, the outlined "Island" pill on the right, a
// hairline below.
Rectangle {
    id: root

    // A long press on the title (the debug tools, when enabled).
    property bool titleLongPressEnabled: false

    signal addIsland
    signal titleLongPressed

    implicitHeight: Ui.Theme.layout.navHeight
    color: Ui.Theme.color.bgSurface

    Text {
        textFormat: Text.PlainText
        objectName: "listTitle"
        anchors.left: parent.left
        anchors.leftMargin: Ui.Theme.space.s4
        anchors.verticalCenter: parent.verticalCenter
        text: I18n.t("conversations.title")
        color: Ui.Theme.color.textPrimary
        font.pixelSize: 24
        font.weight: Ui.Theme.weight.black
        Accessible.role: Accessible.Heading
        Accessible.name: text

        TapHandler {
            enabled: root.titleLongPressEnabled
            onLongPressed: root.titleLongPressed()
        }
    }

    Ui.PressableScale {
        id: islandButton

        objectName: "addIslandButton"
        anchors.right: parent.right
        anchors.rightMargin: Ui.Theme.space.s4
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: 32
        implicitWidth: islandRow.implicitWidth + 2 * Ui.Theme.space.s3
        text: I18n.t("conversations.addLabel")
        onPress: root.addIsland()

        background: Rectangle {
            radius: height / 2
            color: islandButton.hovered ? Ui.Theme.color.accentSoft : Ui.Theme.color.bgSurface
            border.width: islandButton.visualFocus ? 2 : 1
            border.color: islandButton.visualFocus ? Ui.Theme.color.accent : Ui.Theme.palette.violet.s200
        }
        Item {
            anchors.fill: parent

            Row {
                id: islandRow

                anchors.centerIn: parent
                spacing: Ui.Theme.space.s1

                Ui.Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 16
                    color: Ui.Theme.palette.violet.s600
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: islandButton.text
                    color: Ui.Theme.palette.violet.s600
                    font.pixelSize: Ui.Theme.fontSize.sm
                    font.weight: Ui.Theme.weight.bold
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Ui.Theme.color.borderSubtle
    }
}
