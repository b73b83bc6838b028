pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Costume
import Kelo.CostumeEditor

// The eight slots as tabs: a circle with the slot's thumbnail and its label; the selected one violet.
Item {
    id: root

    required property CostumeEditorController editor

    implicitHeight: row.height

    Flickable {
        id: row

        objectName: "slotTabs"
        width: root.width
        height: 62
        contentWidth: tabs.implicitWidth + 2 * Theme.space.s4
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x;
                row.contentX = Math.max(0, Math.min(row.contentWidth - row.width, row.contentX - delta / 2));
            }
        }

        Row {
            id: tabs

            x: Theme.space.s4
            spacing: Theme.space.s2
            Accessible.role: Accessible.PageTabList

            Repeater {
                model: root.editor.slotList

                delegate: PressableScale {
                    id: tab

                    required property var modelData
                    readonly property bool selected: root.editor.selectedSlot === tab.modelData.key

                    objectName: "slotTab-" + tab.modelData.key
                    width: 52
                    height: 62
                    text: I18n.t("costume.slot." + tab.modelData.key)
                    Accessible.role: Accessible.PageTab
                    Accessible.checkable: true
                    Accessible.checked: tab.selected
                    onPress: root.editor.selectSlot(tab.modelData.key)
                    onActiveFocusChanged: {
                        if (tab.activeFocus)
                            row.contentX = Math.max(0, Math.min(row.contentWidth - row.width, tab.x));
                    }

                    Rectangle {
                        id: circle

                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 38
                        height: 38
                        radius: 19
                        color: tab.selected ? Theme.color.accentSoft2 : (tab.hovered ? Theme.color.bgHover
                                                                                     : Theme.color.bgSurface)
                        border.width: tab.selected || tab.visualFocus ? 2 : 1
                        border.color: tab.visualFocus ? Theme.focusRing.borderColor
                                                      : (tab.selected ? Theme.color.accent : Theme.color.borderSubtle)

                        PartThumb {
                            anchors.centerIn: parent
                            partId: tab.modelData.thumbnail
                            size: 30
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.top: circle.bottom
                        anchors.topMargin: 4
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.text
                        font.pixelSize: Theme.fontSize.xxs
                        font.weight: tab.selected ? Font.DemiBold : Font.Normal
                        color: tab.selected ? Theme.color.accentText : Theme.color.textSecondary
                    }
                }
            }
        }
    }

    EdgeFade {
        row: row
    }
}
