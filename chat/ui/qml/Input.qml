pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Kelo.Ui

// A single-line text field with optional icons on either side. Every TextField property works.
T.TextField {
    id: root

    property string iconLeft
    property string iconRight
    // "sm", "md" or "lg"
    property string size: "md"
    // "rounded" or "pill"
    property string shape: "rounded"
    property bool invalid: false

    readonly property int fieldHeight: root.size === "sm" ? 44 : (root.size === "md" ? 52 : 54)
    readonly property int sidePadding: root.size === "sm" ? 12 : (root.size === "md" ? 14 : Theme.space.s4)
    readonly property int iconSize: 20

    implicitWidth: 280
    implicitHeight: root.fieldHeight
    leftPadding: root.sidePadding + (leftIcon.visible ? root.iconSize + Theme.space.s2 : 0)
    rightPadding: root.sidePadding + (rightIcon.visible ? root.iconSize + Theme.space.s2 : 0)
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: root.size === "sm" ? 14 : Theme.fontSize.md
    color: Theme.color.textPrimary
    placeholderTextColor: Theme.color.textPlaceholder
    selectionColor: Theme.color.accentSoft2
    selectedTextColor: Theme.color.textPrimary
    Accessible.role: Accessible.EditableText
    Accessible.name: root.placeholderText
    Accessible.description: root.invalid ? "invalid" : ""

    background: Rectangle {
        radius: root.shape === "pill" ? Theme.radius.pill : 14
        color: Theme.color.bgSurface
        border.width: 1.5
        border.color: root.invalid ? Theme.color.danger : (root.activeFocus ? Theme.color.accent
                                                                             : Theme.color.borderDefault)
    }

    Icon {
        id: leftIcon

        x: root.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconLeft
        size: root.iconSize
        color: Theme.color.textTertiary
    }
    Icon {
        id: rightIcon

        x: root.width - root.sidePadding - root.iconSize
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconRight
        size: root.iconSize
        color: Theme.color.textTertiary
    }

    Text {
        textFormat: Text.PlainText
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        text: root.placeholderText
        font: root.font
        color: root.placeholderTextColor
        elide: Text.ElideRight
        visible: root.length === 0 && root.preeditText.length === 0
    }
}
