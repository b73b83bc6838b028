import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// One chat message as a bubble with its sender's avatar and name: a voice bubble when the row has
// `voice`, an image bubble when it has `image`, else text (Markdown for the agent, text with
// mentions for people). Under it the quoted message and, for a message that failed, the retry line.
// Set `width` to the row's width; the height follows the content.
Item {
    id: root

    // "me", "ai" or "them"
    property string role: "them"
    property string name
    // The sender's avatar value.
    property var avatar: null
    property bool failed: false
    // Whether the failed line offers "Retry" (it then emits retry()).
    property bool canRetry: false
    property string text
    property var image: null
    property var voice: null
    property string messageKey
    property bool uploading: false
    property var quotedMessage: null
    // While the bubble is the open action menu's target.
    property bool selected: false
    property var mentionLabels: []
    // The avatar drawn beside the bubble: a component with `kind`, `name`, `avatar` and `size`.
    property Component avatarDelegate: defaultAvatar

    // A long press (or a right click) on the bubble, with the bubble's rectangle in the window.
    signal longPress(rect anchor)
    signal retry
    signal pressImage(var image)

    readonly property bool mine: root.role === "me"
    readonly property bool agent: root.role === "ai"
    readonly property string kind: root.voice ? "voice" : (root.image ? "image" : "text")
    readonly property color bubbleColor: root.mine ? (root.selected ? Theme.palette.violet.s600 : Theme.palette.violet.s500)
                                                   : root.agent ? (root.selected ? Theme.palette.violet.s100 : Theme.palette.violet.s50)
                                                                : (root.selected ? Theme.palette.ink.s150 : Theme.color.bgSurface)
    readonly property color textColor: root.mine ? "#ffffff" : Theme.palette.ink.s900
    readonly property color borderColor: root.mine ? "transparent" : root.agent ? Theme.palette.violet.s100 : Theme.color.borderSubtle
    readonly property string tail: root.mine ? "bottomRight" : "bottomLeft"
    readonly property real innerWidth: Math.max(0, root.width - 24)
    readonly property real columnMax: Math.floor(root.innerWidth * 0.78)
    // The bubble's last laid-out size, for the anchor of the action menu.
    readonly property size lastBubbleSize: Qt.size(bubble.width, bubble.height)

    function reportAnchor(): void {
        const r = bubble.mapToItem(null, 0, 0, bubble.width, bubble.height);
        root.longPress(Qt.rect(r.x, r.y, r.width, r.height));
    }

    objectName: "messageBubble"
    implicitHeight: Math.max(30, column.height)
    // From the keyboard or a screen reader: Tab reaches a message; the Menu key, Shift+F10 or the
    // accessible press opens its menu.
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: root.name !== "" ? root.name + ": " + root.text : root.text
    Accessible.onPressAction: root.reportAnchor()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            event.accepted = true;
            root.reportAnchor();
        }
    }

    Rectangle {
        objectName: "messageFocusRing"
        anchors.fill: parent
        visible: root.activeFocus
        color: "transparent"
        radius: Theme.radius.md
        border.width: 2
        border.color: Theme.focusRing.borderColor
    }

    Component {
        id: defaultAvatar

        BubbleAvatar {}
    }

    Loader {
        id: avatarLoader

        objectName: "bubbleAvatar"
        x: root.mine ? root.width - 12 - 30 : 12
        width: 30
        height: 30
        sourceComponent: root.avatarDelegate
        onLoaded: {
            const item = avatarLoader.item;
            item.kind = Qt.binding(() => root.agent ? "ai" : "user");
            item.name = Qt.binding(() => root.name);
            item.avatar = Qt.binding(() => root.avatar);
            item.size = 30;
        }
    }

    Column {
        id: column

        readonly property real contentWidth: Math.max(bubble.width, nameLine.visible ? nameLine.implicitWidth : 0,
                                                      quoteBlock.visible ? quoteBlock.width : 0,
                                                      failedLine.visible ? failedLine.implicitWidth : 0)

        x: root.mine ? root.width - 12 - 30 - 8 - column.width : 12 + 30 + 8
        width: Math.min(root.columnMax, column.contentWidth)
        spacing: 0

        // The sender's name, and the "AI" tag for the agent; not over my own bubbles.
        Row {
            id: nameLine

            visible: !root.mine
            height: visible ? 20 : 0
            spacing: 4

            Text {
                textFormat: Text.PlainText
                objectName: "bubbleSenderName"
                anchors.verticalCenter: parent.verticalCenter
                text: root.name
                color: Theme.color.textSecondary
                font.pixelSize: Theme.fontSize.xs
                elide: Text.ElideRight
                width: Math.min(implicitWidth, root.columnMax - (aiTag.visible ? aiTag.width + 4 : 0))
            }
            Rectangle {
                id: aiTag

                objectName: "bubbleAiTag"
                visible: root.agent
                anchors.verticalCenter: parent.verticalCenter
                width: tagText.implicitWidth + 8
                height: 14
                radius: 4
                color: Theme.palette.violet.s50

                Text {
                    id: tagText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: I18n.t("chat.aiTag")
                    color: Theme.color.accent
                    font.family: Theme.fontFamily.pixel
                    font.pixelSize: 9
                }
            }
        }

        Item {
            id: bubble

            objectName: "bubbleBody"
            readonly property real textMax: root.columnMax - 26
            anchors.right: root.mine ? parent.right : undefined
            width: root.kind === "text" ? Math.ceil(textBody.item ? (textBody.item as Item).width : 0) + 26
                                        : root.kind === "voice" ? voiceBody.implicitWidth : imageBody.implicitWidth
            height: root.kind === "text" ? Math.max(38, (textBody.item ? (textBody.item as Item).implicitHeight : 0) + 18)
                                         : root.kind === "voice" ? voiceBody.implicitHeight : imageBody.implicitHeight

            // My text and voice bubbles cast a violet shadow.
            BoxShadow {
                id: shadow

                anchors.fill: parent
                anchors.margins: -shadow.margin
                visible: root.mine && root.kind !== "image"
                color: Theme.palette.violet.s500
                strength: 0.24
                blur: 4
                offsetY: 2
                cornerRadius: Theme.radius.bubble
            }

            BubbleBackground {
                anchors.fill: parent
                visible: root.kind === "text"
                color: root.bubbleColor
                borderColor: root.borderColor
                borderWidth: 1
                radius: Theme.radius.bubble
                tailRadius: 6
                tail: root.tail
            }

            Loader {
                id: textBody

                active: root.kind === "text"
                x: 13
                y: 9
                sourceComponent: root.agent ? markdownText : mentionText
            }

            // Only the body of the message's kind is built: a chat shows many bubbles, and each
            // voice or picture body carries its own busy indicator and scrims.
            Loader {
                id: voiceBody

                active: root.kind === "voice"
                anchors.fill: parent
                sourceComponent: voiceComponent
            }

            Loader {
                id: imageBody

                active: root.kind === "image"
                anchors.fill: parent
                sourceComponent: imageComponent
            }

            TapHandler {
                longPressThreshold: 0.5
                onLongPressed: root.reportAnchor()
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: root.reportAnchor()
            }
        }

        Item {
            width: 1
            height: quoteBlock.visible ? 6 : 0
        }

        QuotedMessageBlock {
            id: quoteBlock

            visible: root.quotedMessage !== null && root.quotedMessage !== undefined
            anchors.right: root.mine ? parent.right : undefined
            width: Math.min(implicitWidth, root.columnMax)
            quote: root.quotedMessage
            mine: root.mine
        }

        // "Couldn't send" and, when the host can retry, "Retry"; pressing the line retries.
        Text {
            id: failedLine

            objectName: "bubbleFailedLine"
            visible: root.failed
            anchors.right: parent.right
            topPadding: 4
            textFormat: Text.StyledText
            text: MessageRules.escapeText(I18n.t("chat.sendFailed"))
                  + (root.canRetry ? " <font color=\"" + Theme.palette.violet.s600 + "\">"
                                     + MessageRules.escapeText(I18n.t("common.retry")) + "</font>" : "")
            color: Theme.color.danger
            font.pixelSize: Theme.fontSize.xs

            TapHandler {
                enabled: root.canRetry
                onTapped: root.retry()
            }
        }
    }

    // The text components are loaded by a Loader, which Qt 6.4 cannot do for bound components, so they
    // read the bubble by id and the linter's unqualified-access check is off for them.
    // qmllint disable unqualified
    Component {
        id: voiceComponent

        VoiceBubble {
            objectName: "bubbleVoice"
            voice: root.voice
            messageKey: root.messageKey
            mine: root.mine
            bubbleColor: root.bubbleColor
            textColor: root.textColor
            borderColor: root.borderColor
            uploading: root.uploading
        }
    }

    Component {
        id: imageComponent

        ImageBubble {
            objectName: "bubbleImage"
            image: root.image
            mine: root.mine
            uploading: root.uploading
            selected: root.selected
            onPressed: root.pressImage(root.image)
        }
    }

    Component {
        id: mentionText

        MentionText {
            width: Math.min(implicitWidth, bubble.textMax)
            text: root.text
            labels: root.mentionLabels
            color: root.textColor
        }
    }

    Component {
        id: markdownText

        MarkdownMessage {
            width: implicitWidth
            maxWidth: bubble.textMax
            text: root.text
            color: root.textColor
            mentionLabels: root.mentionLabels
        }
    }
    // qmllint enable unqualified
}
