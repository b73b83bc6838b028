pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// One mission: open ones with their icon, texts, reward pill and action; done ones dimmed with a
// check and what they paid.
Rectangle {
    id: root

    required property var row
    property bool done: false

    signal open(string href)

    objectName: "mission_" + root.row.code + (root.done ? "_done" : "")
    height: 68
    radius: Theme.radius.lg
    color: Theme.color.bgSurface
    opacity: root.done ? 0.75 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: root.row.title + ", " + (root.done ? root.row.doneText : root.row.subtitle)

    Rectangle {
        id: iconBox

        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s3
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: Theme.radius.md
        color: root.done ? Theme.color.successBg : root.row.iconTone === "honey" ? Theme.palette.honey.s50 : Theme.palette.violet.s50

        Icon {
            anchors.centerIn: parent
            size: 20
            name: root.done ? "check" : root.row.icon
            color: root.done ? Theme.color.success : root.row.iconTone === "honey" ? Theme.palette.honey.s600 : Theme.palette.violet.s500
        }
    }

    Column {
        anchors.left: iconBox.right
        anchors.leftMargin: Theme.space.s3
        anchors.right: trailing.left
        anchors.rightMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            text: root.row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSize.base
            font.weight: Theme.weight.bold
            color: Theme.color.textPrimary
        }

        Text {
            visible: !root.done
            width: parent.width
            text: root.row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSize.xs
            color: Theme.color.textSecondary
        }
    }

    Row {
        id: trailing

        anchors.right: parent.right
        anchors.rightMargin: Theme.space.s3
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.space.s2

        Text {
            textFormat: Text.PlainText
            visible: root.done
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.doneText
            font.pixelSize: Theme.fontSize.xs
            font.weight: Theme.weight.bold
            color: Theme.color.textSecondary
        }

        Rectangle {
            visible: !root.done
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            width: rewardText.implicitWidth + 2 * Theme.space.s2
            radius: Theme.radius.pill
            color: Theme.palette.honey.s100

            Text {
                id: rewardText

                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "+" + root.row.reward
                font.pixelSize: Theme.fontSize.xs
                font.weight: Theme.weight.black
                color: Theme.palette.honey.s700
            }
        }

        Button {
            objectName: "missionAction_" + root.row.code
            visible: !root.done && root.row.action !== ""
            anchors.verticalCenter: parent.verticalCenter
            block: false
            size: "sm"
            label: root.row.actionLabel
            onClicked: root.open(root.row.href)
        }
    }
}
