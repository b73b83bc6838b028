pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// One titled block of the developer screen.
Column {
    id: root

    required property string title
    default property alias content: body.data

    spacing: Theme.space.s2

    Text {
        textFormat: Text.PlainText
        text: root.title
        color: Theme.color.textSecondary
        font.pixelSize: Theme.fontSize.sm
        font.weight: Theme.weight.bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        id: body

        width: root.width
        spacing: Theme.space.s2
    }
}
