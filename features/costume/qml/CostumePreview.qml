pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Costume
import Kelo.CostumeEditor

// The dressed octopus between two sparkles, and the worn accessories as chips that take them off.
Column {
    id: root

    required property CostumeEditorController editor
    required property PartNames names

    spacing: Theme.space.s3
    topPadding: Theme.space.s2

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.space.s4

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "✦"
            font.pixelSize: Theme.fontSize.xl
            color: Theme.palette.violet.s300
        }
        OctoAvatar {
            objectName: "costumePreview"
            width: 148
            value: root.editor.value
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "✦"
            font.pixelSize: Theme.fontSize.xl
            color: Theme.palette.violet.s300
        }
    }

    Row {
        objectName: "costumeWorn"
        anchors.horizontalCenter: parent.horizontalCenter
        height: 28
        spacing: Theme.space.s2

        Text {
            textFormat: Text.PlainText
            visible: root.editor.worn.length === 0
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("costume.current") + " —"
            font.pixelSize: Theme.fontSize.sm
            color: Theme.color.textTertiary
        }
        Repeater {
            model: root.editor.worn

            delegate: PressableScale {
                id: chip

                required property var modelData

                objectName: "wornChip-" + chip.modelData.slot
                width: 28
                height: 28
                text: root.names.partLabel(chip.modelData.id)
                onPress: root.editor.takeOff(chip.modelData.slot)

                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radius.sm
                    color: chip.hovered ? Theme.color.bgHover : Theme.color.bgSurface
                    border.width: chip.visualFocus ? 2 : 1
                    border.color: chip.visualFocus ? Theme.focusRing.borderColor : Theme.color.borderSubtle
                }
                PartThumb {
                    anchors.centerIn: parent
                    partId: chip.modelData.id
                    size: 26
                }
            }
        }
    }
}
