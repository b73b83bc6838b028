pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A key and its value on one line, the value in the mono face (addresses, ids).
Item {
    id: root

    required property string key
    required property string value

    implicitHeight: Math.max(keyText.implicitHeight, valueText.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.key + " " + root.value

    Text {
        id: keyText

        width: 96
        textFormat: Text.PlainText
        text: root.key
        color: Theme.color.textTertiary
        font.pixelSize: Theme.fontSize.xs
    }
    Text {
        id: valueText

        objectName: "debugValue_" + root.key
        anchors.left: keyText.right
        anchors.right: parent.right
        textFormat: Text.PlainText
        text: root.value
        wrapMode: Text.WrapAnywhere
        color: Theme.color.textPrimary
        font.family: Theme.fontFamily.mono
        font.pixelSize: Theme.fontSize.xs
    }
}
