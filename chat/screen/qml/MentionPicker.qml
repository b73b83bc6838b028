pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatList as ChatList

// The sheet that picks whom to mention: a header with a close button and the title, then one row
// per person (avatar, name and, for Rova, "AI"). Up and Down move, Enter chooses, Escape closes.
BottomSheet {
    id: root

    // [{participantId, label, avatar, isAi}]
    property var items: []

    signal select(var item)

    objectName: "mentionPicker"
    onClose: root.visible = false
    onVisibleChanged: {
        if (root.visible) {
            people.currentIndex = 0;
            people.forceActiveFocus();
        }
    }

    Item {
        width: parent.width
        height: 50

        IconButton {
            testID: "mentionPickerClose"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            variant: "soft"
            text: I18n.t("common.close")
            onPress: root.close()

            Icon {
                name: "close"
                size: 16
                color: Theme.color.textSecondary
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: I18n.t("chat.mentionPickerTitle")
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
    }

    ListView {
        id: people

        objectName: "mentionPickerList"
        width: parent.width
        height: Math.min(384, people.contentHeight)
        clip: true
        focus: true
        keyNavigationEnabled: true
        model: root.items
        Accessible.role: Accessible.List
        Accessible.name: I18n.t("chat.mentionPickerTitle")
        Keys.onReturnPressed: root.choose(people.currentIndex)
        Keys.onEnterPressed: root.choose(people.currentIndex)

        delegate: PressableScale {
            id: row

            required property int index
            required property var modelData

            objectName: "mention-" + row.modelData.label
            width: people.width
            height: 64
            scaleTo: 0.99
            text: row.modelData.label
            focusPolicy: Qt.NoFocus
            Accessible.selected: row.ListView.isCurrentItem
            onPress: root.choose(row.index)

            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.md
                color: row.down ? Theme.palette.ink.s100 : (row.ListView.isCurrentItem && people.activeFocus ? Theme.palette.ink.s50 : "transparent")
            }
            ChatList.Avatar {
                id: face

                x: Theme.space.s2
                anchors.verticalCenter: parent.verticalCenter
                size: 44
                kind: row.modelData.isAi ? "ai" : "user"
                name: row.modelData.label
                avatar: row.modelData.avatar ? row.modelData.avatar : null
            }
            Column {
                anchors.left: face.right
                anchors.leftMargin: Theme.space.s3
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                    color: Theme.color.textPrimary
                }
                Text {
                    textFormat: Text.PlainText
                    visible: row.modelData.isAi === true
                    text: I18n.t("chat.aiTag")
                    font.pixelSize: Theme.fontSize.xs
                    color: Theme.color.accentText
                }
            }
        }
    }

    function choose(index: int) {
        if (index < 0 || index >= root.items.length)
            return;
        root.select(root.items[index]);
        root.visible = false;
    }
}
