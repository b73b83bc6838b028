pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A small text action ("Pause", "Delete"); greyed and inert while `inactive`.
PressableScale {
    id: root

    property bool danger: false
    property bool inactive: false

    disabled: root.inactive
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + Theme.space.s2
    Accessible.name: root.text

    Text {
        textFormat: Text.PlainText
        id: label

        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.inactive ? Theme.color.textPlaceholder : (root.danger ? Theme.color.danger : Theme.color.accentText)
        font.pixelSize: Theme.fontSize.xs
        font.weight: Theme.weight.bold
        font.underline: root.visualFocus
    }
}
