pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// One message of the list: the sender's avatar and name beside the bubble (mine on the right,
// without either). A right click or a long press asks for the message's menu with the bubble's
// rectangle in window coordinates; a failed message of mine offers a retry.
Item {
    id: root

    required property var row
    property string selectedId
    readonly property bool mine: root.row.role === "me"
    readonly property bool fromAgent: root.row.role === "ai"
    readonly property real maxBubbleWidth: Math.min(root.width * 0.7, 420)

    signal menuRequested(var row, var anchor)
    signal imagePressed(var image)
    signal retryRequested(string clientMessageId)

    function requestMenu(point: var) {
        if (root.row.pending)
            return;
        const local = bubble.mapFromItem(null, point.scenePosition.x, point.scenePosition.y);
        const touch = ChatScreenRules.visibleAnchorFromPress(point.scenePosition.x, point.scenePosition.y, local.x, local.y, bubble.width, bubble.height);
        const corner = bubble.mapToItem(null, 0, 0);
        const measured = {
            "x": corner.x,
            "y": corner.y,
            "width": bubble.width,
            "height": bubble.height
        };
        const anchor = ChatScreenRules.measuredAnchor(measured, touch);
        if (anchor !== null)
            root.menuRequested(root.row, anchor);
    }

    objectName: "messageRow-" + root.row.id
    implicitHeight: Math.max(avatar.visible ? avatar.height : 0, content.implicitHeight)
    height: implicitHeight

    Avatar {
        id: avatar

        visible: !root.mine
        x: Theme.space.s4
        size: 30
        source: root.row.avatar && String(root.row.avatar).indexOf("://") > 0 ? root.row.avatar : ""
        name: root.row.name ? root.row.name : ""
    }

    Column {
        id: content

        spacing: 4
        x: root.mine ? root.width - Theme.space.s4 - width : avatar.x + avatar.width + Theme.space.s2
        width: Math.max(bubble.width, nameText.visible ? Math.min(nameText.implicitWidth, root.maxBubbleWidth) : 0)

        Text {
            id: nameText

            visible: !root.mine && !!root.row.name
            width: Math.min(implicitWidth, root.maxBubbleWidth)
            text: root.row.name ? root.row.name : ""
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSize.xxs
            color: Theme.color.textSecondary
        }

        Item {
            id: bubble

            objectName: "bubble"
            anchors.right: root.mine ? parent.right : undefined
            width: Math.min(root.maxBubbleWidth, Math.max(body.implicitWidth, picture.visible ? 160 : 0) + 24)
            height: Math.max(body.implicitHeight, picture.visible ? picture.height : 0) + 20
            opacity: root.row.pending && !root.row.failed ? 0.7 : 1

            CornerBubble {
                anchors.fill: parent
                radius: 20
                bottomLeft: root.mine ? 20 : 6
                bottomRight: root.mine ? 6 : 20
                fill: root.mine ? Theme.color.bubbleMeBg : (root.fromAgent ? Theme.color.bubbleAiBg : Theme.color.bubbleThemBg)
                border: root.mine ? "transparent" : (root.fromAgent ? Theme.color.bubbleAiBorder : Theme.color.borderSubtle)
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: "transparent"
                    border.width: root.row.id === root.selectedId ? 2 : 0
                    border.color: Theme.palette.violet.s300
                }
            }
            Text {
                id: body

                x: 12
                y: 10
                width: Math.min(implicitWidth, root.maxBubbleWidth - 24)
                visible: !picture.visible
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.base
                color: root.mine ? Theme.color.bubbleMeText : Theme.color.bubbleThemText
                text: {
                    if (root.row.card)
                        return root.row.card.data && root.row.card.data.title ? root.row.card.data.title : I18n.t("chat.card.fallback");
                    if (root.row.voice)
                        return "▶ " + Math.ceil((root.row.voice.durationMs || 0) / 1000) + "\"";
                    return root.row.text;
                }
            }
            Image {
                id: picture

                visible: !!root.row.image
                x: 12
                y: 10
                width: 160
                height: root.row.image && root.row.image.width && root.row.image.height ? Math.min(220, 160 * root.row.image.height / root.row.image.width) : 120
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: root.row.image ? root.row.image.uri : ""

                TapHandler {
                    onTapped: root.imagePressed(root.row.image)
                }
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (point, button) => root.requestMenu(point)
            }
            TapHandler {
                id: longPress

                longPressThreshold: 0.5
                onLongPressed: root.requestMenu(longPress.point)
            }
        }

        Row {
            objectName: "retryRow"
            visible: !!root.row.failed
            anchors.right: root.mine ? parent.right : undefined
            spacing: 4

            Icon {
                name: "rotate"
                size: 14
                color: Theme.color.danger
            }
            Text {
                text: I18n.t("chat.sendFailed") + " · " + I18n.t("common.retry")
                font.pixelSize: Theme.fontSize.xxs
                color: Theme.color.danger
            }
            TapHandler {
                onTapped: root.retryRequested(root.row.id)
            }
        }
    }
}
