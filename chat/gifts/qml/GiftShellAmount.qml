pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A price or balance: the ribbed shell glyph and the amount in tabular digits.
Row {
    id: root

    property real amount: 0
    property real size: 16
    property color color: Theme.palette.honey.s700

    spacing: 3
    Accessible.role: Accessible.StaticText
    Accessible.name: String(root.amount)

    ShellIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: root.size
        ribs: true
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: String(root.amount)
        textFormat: Text.PlainText
        font.pixelSize: Math.round(root.size * 0.85)
        font.weight: Theme.weight.black
        color: root.color
    }
}
