pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n

// The keyboard shortcuts, listed in a sheet (F1 or Ctrl+/). Escape or Close closes it.
BottomSheet {
    id: root

    objectName: "shortcutsSheetHost"

    readonly property var rows: [
        {
            "keys": "Alt+Down  Ctrl+Tab",
            "key": "desktop.shortcuts.nextChat"
        },
        {
            "keys": "Alt+Up  Ctrl+Shift+Tab",
            "key": "desktop.shortcuts.previousChat"
        },
        {
            "keys": "Ctrl+1  Ctrl+2  Ctrl+3",
            "key": "desktop.shortcuts.tabs"
        },
        {
            "keys": "Ctrl+R  F5",
            "key": "desktop.shortcuts.refresh"
        },
        {
            "keys": "Esc",
            "key": "desktop.shortcuts.close"
        },
        {
            "keys": "F1  Ctrl+/",
            "key": "desktop.shortcuts.help"
        }
    ]

    onClose: root.visible = false

    Column {
        objectName: "shortcutsSheet"
        width: parent.width
        padding: Theme.space.s5
        spacing: Theme.space.s3
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("desktop.shortcuts.title")

        Text {
            text: I18n.t("desktop.shortcuts.title")
            textFormat: Text.PlainText
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.DemiBold
        }

        Repeater {
            model: root.rows

            Row {
                id: row

                required property var modelData

                spacing: Theme.space.s4
                Accessible.role: Accessible.StaticText
                Accessible.name: row.modelData.keys + ": " + I18n.t(row.modelData.key)

                Text {
                    width: 200
                    text: row.modelData.keys
                    textFormat: Text.PlainText
                    color: Theme.color.accentText
                    font.family: Theme.fontFamily.mono
                    font.pixelSize: Theme.fontSize.sm
                }
                Text {
                    text: I18n.t(row.modelData.key)
                    textFormat: Text.PlainText
                    color: Theme.color.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }
        }

        Button {
            objectName: "shortcutsClose"
            width: 160
            size: "md"
            variant: "secondary"
            label: I18n.t("common.close")
            focus: true
            onPress: root.close()
        }
    }
}
