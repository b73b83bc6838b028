pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.CostumeEditor

// The costume editor (route "/costume"): the octopus (or the user) dressed part by part, from presets
// or at random, and saved with the service.
FocusScope {
    id: root

    required property var params
    readonly property string target: root.params && root.params.target === "me" ? "me" : "ai"

    PartNames {
        id: names
    }

    CostumeEditorController {
        id: editor

        services: CostumeEditorServices
        spaceNo: root.params && root.params.spaceNo ? String(root.params.spaceNo) : ""
        target: root.target
        initial: root.params && root.params.initial ? String(root.params.initial) : ""
        onSaved: {
            ToastStore.show(I18n.t("costume.saved"));
            Router.back();
        }
        onSaveFailed: AlertDialogStore.showAlert("", I18n.t("costume.saveFailed"))
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgApp
    }

    Item {
        id: header

        width: parent.width
        height: 56

        IconButton {
            objectName: "costumeBack"
            anchors.left: parent.left
            anchors.leftMargin: Theme.space.s2
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: I18n.t("chat.headerBack")
            onPress: Router.back()

            Icon {
                anchors.centerIn: parent
                name: "chevron-left"
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "costumeTitle"
            anchors.centerIn: parent
            text: root.target === "me" ? I18n.t("costume.titleMe") : I18n.t("costume.titleAi")
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
        PressableScale {
            id: randomPill

            objectName: "costumeRandom"
            visible: editor.ready
            anchors.right: parent.right
            anchors.rightMargin: Theme.space.s4
            anchors.verticalCenter: parent.verticalCenter
            width: randomRow.implicitWidth + 2 * Theme.space.s3
            height: 32
            text: I18n.t("costume.random")
            onPress: editor.randomize()

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: randomPill.hovered ? Theme.color.accentSoft2 : Theme.color.accentSoft
                border.width: randomPill.visualFocus ? 2 : 0
                border.color: Theme.focusRing.borderColor
            }
            Row {
                id: randomRow

                anchors.centerIn: parent
                spacing: Theme.space.s1

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"
                    size: 14
                    color: Theme.color.accentText
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: randomPill.text
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Font.DemiBold
                    color: Theme.color.accentText
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "costumeMissingIsland"
        visible: editor.missingIsland
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.space.s8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t("costume.missingIsland")
        font.pixelSize: Theme.fontSize.base
        color: Theme.color.textSecondary
    }

    Flickable {
        id: page

        visible: editor.ready
        anchors.top: header.bottom
        anchors.bottom: saveBar.top
        width: parent.width
        contentWidth: width
        contentHeight: body.implicitHeight + Theme.space.s4
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body

            width: Math.min(page.width, 480)
            x: (page.width - body.width) / 2
            spacing: Theme.space.s4

            CostumePreview {
                width: body.width
                editor: editor
                names: names
            }
            PresetRow {
                width: body.width
                editor: editor
            }
            SlotTabs {
                width: body.width
                editor: editor
            }
            PartGrid {
                width: body.width
                editor: editor
                names: names
            }
        }
    }

    Rectangle {
        id: saveBar

        visible: editor.ready
        anchors.bottom: parent.bottom
        width: parent.width
        height: 54 + 2 * Theme.space.s4
        color: Theme.color.bgApp

        Button {
            objectName: "costumeSave"
            anchors.centerIn: parent
            width: Math.min(parent.width, 480) - 2 * Theme.space.s4
            label: I18n.t("costume.save")
            busy: editor.saving
            onPress: editor.save()
        }
    }
}
