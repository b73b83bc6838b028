pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// The menu of one message, over the pressed bubble (above it when it fits, else below) with a
// pointer towards it. `target` is {messageId, text, canRecall, anchor} or null; the anchor is in
// window coordinates. Any press outside the menu closes it.
Item {
    id: root

    property var target: null
    readonly property bool open: root.target !== null
    readonly property var entries: {
        const list = [];
        if (!root.target)
            return list;
        if (root.target.text !== undefined && root.target.text !== null && root.target.text !== "")
            list.push({
                    "key": "copy",
                    "label": I18n.t("chat.actionCopy"),
                    "icon": "copy"
                });
        if (root.target.canRecall)
            list.push({
                    "key": "recall",
                    "label": I18n.t("chat.actionRecall"),
                    "icon": "rotate"
                });
        return list;
    }
    readonly property var position: {
        if (!root.target || !root.Window.window)
            return null;
        return ChatScreenRules.menuPosition(root.target.anchor, menu.width, menu.height, root.Window.width, root.Window.height, {});
    }

    signal chosen(string key)
    signal dismissed

    objectName: "messageActionMenu"
    visible: root.open && root.entries.length > 0

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.dismissed()
    }

    Item {
        id: menu

        readonly property point origin: root.position ? root.mapFromItem(null, root.position.left, root.position.top) : Qt.point(0, 0)

        x: menu.origin.x
        y: menu.origin.y
        width: Math.max(96, entryRow.implicitWidth + 8)
        height: 56

        Shadow {
            anchors.fill: box
            cornerRadius: box.radius
            token: Theme.shadows.md
        }
        Rectangle {
            id: box

            anchors.fill: parent
            radius: 14
            color: Theme.color.bgInverse
        }
        Rectangle {
            // The pointer towards the bubble.
            width: 10
            height: 10
            rotation: 45
            color: Theme.color.bgInverse
            x: (root.position ? root.position.pointerX : menu.width / 2) - 5
            y: root.position && root.position.placement === "below" ? -5 : menu.height - 5
        }
        Row {
            id: entryRow

            anchors.centerIn: parent

            Repeater {
                model: root.entries

                Item {
                    id: entry

                    required property var modelData

                    objectName: "menu-" + entry.modelData.key
                    width: 56
                    height: 52

                    Column {
                        anchors.centerIn: parent
                        spacing: 4

                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: entry.modelData.icon
                            size: 18
                            color: Theme.color.textOnInverse
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: entry.modelData.label
                            font.pixelSize: Theme.fontSize.xxs
                            color: Theme.color.textOnInverse
                        }
                    }
                    TapHandler {
                        onTapped: root.chosen(entry.modelData.key)
                    }
                }
            }
        }
    }
}
