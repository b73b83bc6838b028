pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// One ongoing reminder: the title (dimmed when paused) with its badges, the schedule and creator
// line, and for the creator "Pause"/"Resume" and "Delete" (inactive while this row is busy).
Item {
    id: root

    // {id, title, paused, badge, pausedBadge, line, mine, busy, actionLabel}
    required property var row
    property bool last: false
    // Another operation runs: the links do nothing.
    property bool blocked: false

    signal toggle
    signal remove

    objectName: "reminderRow"
    implicitHeight: body.implicitHeight + 2 * Theme.space.s4
    Accessible.role: Accessible.ListItem
    Accessible.name: root.row.title + ", " + root.row.line

    Column {
        id: body

        x: Theme.space.s4
        y: Theme.space.s4
        width: root.width - 2 * Theme.space.s4
        spacing: Theme.space.s1

        Row {
            spacing: Theme.space.s2
            width: parent.width

            Text {
                objectName: "reminderTitle"
                width: Math.min(implicitWidth, body.width - badges.width - Theme.space.s2)
                text: root.row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.color.textPrimary
                opacity: root.row.paused ? 0.5 : 1
                font.pixelSize: Theme.fontSize.base
                font.weight: Theme.weight.bold
            }
            Row {
                id: badges

                spacing: Theme.space.s1
                anchors.verticalCenter: parent.verticalCenter

                Badge {
                    visible: root.row.badge !== ""
                    label: root.row.badge
                    color: "honey"
                    small: true
                }
                Badge {
                    objectName: "reminderPausedBadge"
                    visible: root.row.pausedBadge !== ""
                    label: root.row.pausedBadge
                    color: "gray"
                    small: true
                }
            }
        }
        Text {
            objectName: "reminderLine"
            width: parent.width
            text: root.row.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.color.textTertiary
            font.pixelSize: Theme.fontSize.xs
        }
        Row {
            visible: root.row.mine
            spacing: Theme.space.s4

            LinkButton {
                objectName: "reminderToggle"
                text: root.row.actionLabel
                inactive: root.row.busy
                onPress: if (!root.blocked)
                    root.toggle()
            }
            LinkButton {
                objectName: "reminderDelete"
                text: I18n.t("reminder.delete")
                danger: true
                inactive: root.row.busy
                onPress: if (!root.blocked)
                    root.remove()
            }
        }
    }
    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s4
        anchors.right: parent.right
        height: 1
        color: Theme.color.borderSubtle
    }
}
