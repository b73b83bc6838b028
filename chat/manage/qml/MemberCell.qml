pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// One member of the island: an avatar (the content) with a one-line label under it. A cell with an
// action is a button.
PressableScale {
    id: root

    property string label
    property bool editable: false
    default property alias picture: holder.data

    width: 72
    height: 56 + 6 + labelText.implicitHeight
    text: root.label
    disabled: !root.editable
    focusPolicy: root.editable ? Qt.StrongFocus : Qt.NoFocus
    // Disabled cells still read as their label, not as dimmed buttons.
    opacity: 1
    Accessible.role: root.editable ? Accessible.Button : Accessible.StaticText

    Item {
        id: holder

        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing.borderColor
            visible: root.visualFocus
        }
    }
    EditBadge {
        visible: root.editable
        x: holder.x + holder.width - width + 2
        y: holder.height - height + 2
    }
    Text {
        id: labelText

        anchors.top: holder.bottom
        anchors.topMargin: 6
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.label
        font.pixelSize: Theme.fontSize.xs
        color: Theme.color.textSecondary
    }
}
