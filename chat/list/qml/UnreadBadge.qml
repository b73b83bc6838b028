pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui

// A row's unread count: a pill at least 18 points wide in the accent colour; "99+" above 99;
// nothing at all for 0.
Rectangle {
    id: root

    // From ConversationListController.badgeText: "" shows nothing.
    property string text

    visible: root.text !== ""
    implicitWidth: root.visible ? Math.max(18, label.implicitWidth + 10) : 0
    implicitHeight: root.visible ? 18 : 0
    radius: 9
    color: Ui.Theme.color.accent
    Accessible.ignored: true

    Text {
        id: label

        textFormat: Text.PlainText
        objectName: "unreadBadgeText"
        anchors.centerIn: parent
        text: root.text
        color: Ui.Theme.palette.white
        font.pixelSize: Ui.Theme.fontSize.xxs
        font.weight: Ui.Theme.weight.bold
    }
}
