pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.Costume
import Kelo.CostumeEditor

// The parts of the selected slot, five to a row; the worn one framed violet with a check. Optional
// slots start with "⊘", which takes the slot off. Arrow keys move between cells.
Item {
    id: root

    required property CostumeEditorController editor
    required property PartNames names

    readonly property int cell: Math.floor(((root.width > 0 ? root.width : 347) - 32) / 5)
    readonly property string worn: root.editor.costume[root.editor.selectedSlot] ?? ""

    implicitHeight: grid.implicitHeight

    Grid {
        id: grid

        objectName: "partGrid"
        x: 16
        columns: 5
        Accessible.role: Accessible.List

        Repeater {
            model: root.editor.choices

            delegate: PressableScale {
                id: part

                required property string modelData
                required property int index
                readonly property bool selected: part.modelData === root.worn

                objectName: "part-" + (part.modelData === "" ? "none" : part.modelData)
                width: root.cell
                height: root.cell
                text: root.names.partLabel(part.modelData)
                Accessible.role: Accessible.ListItem
                Accessible.checkable: true
                Accessible.checked: part.selected
                onPress: {
                    if (part.modelData === "")
                        root.editor.takeOff(root.editor.selectedSlot);
                    else
                        root.editor.wear(part.modelData);
                }
                Keys.onRightPressed: part.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onLeftPressed: part.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 3
                    radius: Theme.radius.md
                    color: part.selected ? Theme.color.accentSoft : (part.hovered ? Theme.color.bgHover
                                                                                  : Theme.color.bgSurface)
                    border.width: part.selected || part.visualFocus ? 2 : 1
                    border.color: part.visualFocus ? Theme.focusRing.borderColor
                                                   : (part.selected ? Theme.color.accent : Theme.color.borderSubtle)
                }
                Text {
                    textFormat: Text.PlainText
                    visible: part.modelData === ""
                    anchors.centerIn: parent
                    text: "⊘"
                    font.pixelSize: Theme.fontSize.xxl
                    color: part.selected ? Theme.color.accent : Theme.color.textTertiary
                }
                PartThumb {
                    visible: part.modelData !== ""
                    anchors.centerIn: parent
                    partId: part.modelData
                    size: root.cell - 12
                }
                Rectangle {
                    objectName: "partCheck"
                    visible: part.selected && part.modelData !== ""
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 18
                    height: 18
                    radius: 9
                    color: Theme.color.accent

                    Icon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 12
                        color: Theme.color.accentOn
                    }
                }
            }
        }
    }
}
