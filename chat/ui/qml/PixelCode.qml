pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A code (an invite code, an amount) in the pixel typeface.
Text {
    id: root

    property string code
    property real size: 22

    textFormat: Text.PlainText
    text: root.code
    color: Theme.color.textPrimary
    font.family: Theme.fontFamily.pixel
    font.pixelSize: root.size
    font.letterSpacing: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: root.code
}
