pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.I18n

// One row of an island card: an avatar, the title (with an optional "Waiting" pill), the preview or
// draft line and the unread badge. Enter, Space or a click opens it; Up and Down move between rows.
Ui.PressableScale {
    id: root

    property string title
    property bool waiting: false
    // { draft: bool, text }
    property var line: ({
            "draft": false,
            "text": ""
        })
    property string badge
    // The chat shown beside the list.
    property bool selected: false
    // The avatar, 48 points square.
    default property alias avatar: avatarHolder.data

    scaleTo: 0.98
    Accessible.selected: root.selected
    implicitHeight: Math.max(48, textColumn.implicitHeight) + 2 * Ui.Theme.space.s3 + 4
    Accessible.name: {
        const parts = [root.title];
        if (root.waiting)
            parts.push(I18n.t("conversations.waitingBadge"));
        parts.push(root.line.draft ? I18n.t("conversations.draftPrefix") + " " + root.line.text : root.line.text);
        if (root.badge !== "")
            parts.push(I18n.t("conversations.unread", {
                        "count": root.badge
                    }));
        return parts.join(", ");
    }

    Keys.onDownPressed: root.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onUpPressed: root.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

    background: Rectangle {
        radius: Ui.Theme.radius.card - 4
        color: root.selected ? Ui.Theme.color.accentSoft2 : (root.hovered ? Ui.Theme.color.bgHover : "transparent")
        border.width: root.visualFocus ? 2 : 0
        border.color: Ui.Theme.focusRing.borderColor
    }

    Item {
        anchors.fill: parent

        Item {
            id: avatarHolder

            anchors.left: parent.left
            anchors.leftMargin: Ui.Theme.space.s4
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
        }

        Column {
            id: textColumn

            anchors.left: avatarHolder.right
            anchors.leftMargin: Ui.Theme.space.s3
            anchors.right: parent.right
            anchors.rightMargin: Ui.Theme.space.s4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Ui.Theme.space.s1

            Row {
                width: textColumn.width
                spacing: Ui.Theme.space.s2

                Text {
                    objectName: "rowTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, textColumn.width - (waitingPill.visible ? waitingPill.implicitWidth
                                                                                            + Ui.Theme.space.s2 : 0))
                    text: root.title
                    color: Ui.Theme.color.textPrimary
                    font.pixelSize: Ui.Theme.fontSize.base
                    font.weight: Ui.Theme.weight.bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                Ui.Badge {
                    id: waitingPill

                    objectName: "waitingPill"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.waiting
                    label: I18n.t("conversations.waitingBadge")
                    color: "honey"
                    small: true
                }
            }

            Item {
                width: textColumn.width
                implicitHeight: Math.max(previewRow.implicitHeight, badge.implicitHeight)

                Row {
                    id: previewRow

                    anchors.left: parent.left
                    anchors.right: badge.left
                    anchors.rightMargin: badge.visible ? Ui.Theme.space.s2 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                    Text {
                        id: draftPrefix

                        objectName: "draftPrefix"
                        visible: root.line.draft
                        text: I18n.t("conversations.draftPrefix") + " "
                        color: Ui.Theme.color.accent
                        font.pixelSize: Ui.Theme.fontSize.sm
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "previewText"
                        width: previewRow.width - (draftPrefix.visible ? draftPrefix.implicitWidth : 0)
                        text: root.line.text
                        color: Ui.Theme.color.textSecondary
                        font.pixelSize: Ui.Theme.fontSize.sm
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
                UnreadBadge {
                    id: badge

                    objectName: "unreadBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.badge
                }
            }
        }
    }
}
