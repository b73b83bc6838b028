pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// One completed reminder, dimmed: the title and "Reminded at {date} · by {name}".
Item {
    id: root

    // {id, title, line}
    required property var row

    objectName: "reminderCompletedRow"
    implicitHeight: body.implicitHeight + 2 * Theme.space.s3
    opacity: 0.55
    Accessible.role: Accessible.ListItem
    Accessible.name: root.row.title + ", " + root.row.line

    Column {
        id: body

        x: Theme.space.s4
        y: Theme.space.s3
        width: root.width - 2 * Theme.space.s4
        spacing: Theme.space.s1

        Text {
            width: parent.width
            text: root.row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.base
            font.weight: Theme.weight.bold
        }
        Text {
            objectName: "reminderCompletedLine"
            width: parent.width
            text: root.row.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.color.textTertiary
            font.pixelSize: Theme.fontSize.xs
        }
    }
}
