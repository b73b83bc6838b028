import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// The agent's choice-list card in a chat row: left-aligned like an agent bubble, with the first-meet
// ticket as its body. Entries whose action is unknown, or whose link is not an allowed screen, are
// dimmed. Set `width` to the row's width.
Item {
    id: root

    property string messageId
    property string name
    property var avatar: null
    // { instanceId, data, members }
    property var card: null
    property string conversationId
    property var quotedMessage: null
    property bool selected: false
    property Component avatarDelegate: defaultAvatar
    property color notchColor: Theme.color.bgApp
    // The picture of a ticket member's avatarKey, when the host can resolve one ("" otherwise).
    property var resolveAvatar: null

    // An enabled entry was pressed: the resolved action { type, target, payload } and the entry.
    signal action(var resolved, var item)
    signal longPress(rect anchor)

    readonly property string instanceId: CardTracker.instanceIdFor(root.card, root.messageId)
    readonly property var cardData: root.card && root.card.data ? root.card.data : ({})
    readonly property real innerWidth: Math.max(0, root.width - 24)
    readonly property real columnMax: Math.floor(root.innerWidth * 0.85)

    function reportAnchor(): void {
        const r = ticket.mapToItem(null, 0, 0, ticket.width, ticket.height);
        root.longPress(Qt.rect(r.x, r.y, r.width, r.height));
    }
    function pressItem(item: var): void {
        const resolved = CardTracker.resolveItemAction(item);
        if (!resolved)
            return;
        CardTracker.notePress(root.instanceId, root.conversationId, "" + (item.id ?? ""), resolved.type);
        root.action(resolved, item);
    }
    function noteShown(): void {
        if (root.card)
            CardTracker.noteShown(root.instanceId, root.conversationId,
                                  Array.isArray(root.cardData.items) ? root.cardData.items.length : 0);
    }

    objectName: "cardMessage"
    implicitHeight: column.height
    // From the keyboard or a screen reader: Tab reaches a message; the Menu key, Shift+F10 or the
    // accessible press opens its menu.
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: root.name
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
    onInstanceIdChanged: root.noteShown()
    Component.onCompleted: root.noteShown()

    Component {
        id: defaultAvatar

        BubbleAvatar {}
    }

    Loader {
        id: avatarLoader

        x: 12
        width: 30
        height: 30
        sourceComponent: root.avatarDelegate
        onLoaded: {
            const item = avatarLoader.item;
            item.kind = "ai";
            item.name = Qt.binding(() => root.name);
            item.avatar = Qt.binding(() => root.avatar);
            item.size = 30;
        }
    }

    Column {
        id: column

        x: 12 + 30 + 8
        width: root.columnMax

        Row {
            height: 20
            spacing: 4

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.name
                color: Theme.color.textSecondary
                font.pixelSize: Theme.fontSize.xs
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: tag.implicitWidth + 8
                height: 14
                radius: 4
                color: Theme.palette.violet.s50

                Text {
                    id: tag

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
            width: ticket.width
            height: ticket.height

            FirstMeetTicketCard {
                id: ticket

                width: Math.min(360, root.columnMax)
                cardData: root.cardData
                members: root.card && Array.isArray(root.card.members) ? root.card.members : []
                itemEnabled: item => CardTracker.resolveItemAction(item) !== null
                notchColor: root.notchColor
                resolveAvatar: root.resolveAvatar ?? (key => (typeof key === "string" && /^https?:\/\//i.test(key.trim())) ? key.trim() : "")
                onItemPress: item => root.pressItem(item)
            }

            // The ring while the card is the action menu's target.
            Rectangle {
                objectName: "cardSelectedRing"
                visible: root.selected
                anchors.fill: parent
                anchors.margins: -2
                radius: 16
                color: "transparent"
                border.width: 2
                border.color: Theme.palette.violet.s400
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
            height: quote.visible ? 6 : 0
        }

        QuotedMessageBlock {
            id: quote

            visible: root.quotedMessage !== null && root.quotedMessage !== undefined
            width: Math.min(implicitWidth, root.columnMax)
            quote: root.quotedMessage
            mine: false
        }
    }
}
