pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A settings row: label, an optional one-line value and a chevron. Enter, Space or a click opens it.
PressableScale {
    id: root

    property string label
    property string value
    property string note
    property color labelColor: Theme.color.textPrimary
    property bool chevron: true

    scaleTo: 0.99
    implicitHeight: 52
    text: root.label
    Accessible.description: root.value !== "" ? root.value : root.note

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.md
        color: root.hovered ? Theme.color.bgHover : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusRing.borderColor
    }
    Text {
        textFormat: Text.PlainText
        id: labelText

        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s4
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font.pixelSize: Theme.fontSize.base
        font.weight: Font.Medium
        color: root.labelColor
    }
    Text {
        anchors.left: labelText.right
        anchors.leftMargin: Theme.space.s3
        anchors.right: chevronIcon.left
        anchors.rightMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.value !== "" ? root.value : root.note
        font.pixelSize: Theme.fontSize.sm
        color: Theme.color.textTertiary
    }
    Icon {
        id: chevronIcon

        visible: root.chevron
        anchors.right: parent.right
        anchors.rightMargin: Theme.space.s3
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-right"
        size: 18
        color: Theme.color.textTertiary
    }
}
