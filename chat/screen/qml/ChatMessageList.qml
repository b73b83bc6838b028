import QtQuick
import Kelo.Ui
import Kelo.ChatList as ChatList
import Kelo.ChatMessages
import Kelo.ChatScreen

// The rows of a chat, newest at the bottom. The model holds them newest first and the list is laid
// out bottom to top, so pages of older rows are added at the far end without moving what the user
// reads, and a new message lands next to the composer. (Unbound components: the row delegates load
// them.)
// Scrolling: the first newest row jumps into view; later ones scroll into view only while the user
// is not dragging and reads within 80 points of the newest end. A reader further up keeps the row
// they look at where it is, whatever happens below it (a new message, a picture that loads, a row
// that grows). Near the oldest end (0.3 of the view's height) the next older page is asked for,
// unless one is loading, there is none, or the last attempt failed and the user has not started a
// new drag since.
Item {
    id: root

    required property ChatRowsModel rows
    property bool ready: false
    property bool hasMoreOlder: false
    property bool loadingOlder: false
    property url agentAvatarSource
    property string agentName
    // The island's agent avatar value, for agent rows that carry none.
    property var agentAvatar: null
    // The island of the chat ("" when unknown): the agent's and the user's rows show the costume
    // saved on this device until the service shows it.
    property string spaceNo
    // The names mentions are highlighted by.
    property var mentionLabels: []
    property string conversationId
    // The id of the message whose menu is open ("" when none).
    property string selectedId
    property bool firstScrollDone: false
    // Set when an older page failed; cleared when the user starts the next drag.
    property bool loadMoreLatched: false
    readonly property alias view: list

    // How far the view is from either end of the content, in points. The list only estimates the
    // size of rows it has not made, so the newest end is read from the newest row when it exists.
    readonly property real distanceFromNewest: {
        list.contentHeight;
        list.originY;
        return root.newestEndY() - list.contentY;
    }
    readonly property real distanceFromOldest: list.contentY + list.topMargin - list.originY

    // The row the view is held by while the reader is away from the newest end, and its place in
    // the content when it was last seen.
    property Item heldRow: null
    property real heldY: 0
    property bool restoring: false
    property bool viewComplete: false
    // Rows beyond the view are made ahead only once the first frame is up: the open draws what it
    // shows and no more.
    property bool aheadReady: false

    signal loadOlderRequested
    signal menuRequested(var row, var anchor)
    signal imagePressed(var image)
    signal retryRequested(string clientMessageId)
    signal cardAction(var resolved, var item)
    signal dragStarted

    // What a row's avatar shows: the agent's rows without an avatar take the island's agent.
    function rowAvatar(role: string, avatar: var): var {
        if (role === "ai")
            return avatar ? ChatList.AvatarRules.costumeAvatar(root.spaceNo, "ai", avatar,
                                                               ChatList.AvatarRules.costumeRevision) : root.agentAvatar;
        if (role === "me")
            return ChatList.AvatarRules.costumeAvatar(root.spaceNo, "me", avatar, ChatList.AvatarRules.costumeRevision);
        return avatar;
    }

    function olderPageFailed() {
        root.loadMoreLatched = true;
    }

    function maybeLoadOlder() {
        if (!root.ready || !root.hasMoreOlder || root.loadingOlder || root.loadMoreLatched)
            return;
        if (list.contentHeight <= 0 || root.distanceFromOldest > 0.3 * list.height)
            return;
        root.loadOlderRequested();
    }

    // The view's position (contentY) at the newest end.
    function newestEndY(): real {
        const estimate = list.originY + list.contentHeight + list.bottomMargin - list.height;
        // (The view must not be asked for its rows before it is complete.)
        if (!root.viewComplete)
            return estimate;
        const newest = list.itemAtIndex(0);
        if (newest === null)
            return estimate;
        return newest.y + newest.height + list.bottomMargin - list.height;
    }

    function scrollToNewest(animated: bool) {
        // Lay the new rows out first so the content's end is known.
        list.forceLayout();
        root.heldRow = null;
        if (animated && !ReducedMotionController.reducedMotion) {
            settle.to = root.newestEndY();
            settle.restart();
        } else {
            settle.stop();
            list.contentY = root.newestEndY();
        }
    }

    // Remembers the row in the middle of the view and where it is, unless the view is at the
    // newest end (where it stays with the newest row).
    function holdReadersRow() {
        if (root.restoring || settle.running)
            return;
        // (Read from the view: the binding of distanceFromNewest may not have caught up yet.)
        if (root.newestEndY() - list.contentY <= 1) {
            root.heldRow = null;
            return;
        }
        // The middle of the view may fall between two rows: look a little further down.
        const middle = list.contentY + list.height / 2;
        let probe = list.itemAt(list.width / 2, middle);
        if (probe === null)
            probe = list.itemAt(list.width / 2, middle + list.spacing + 1);
        if (probe === null) {
            root.heldRow = null;
            return;
        }
        root.heldRow = probe;
        root.heldY = probe.y;
    }

    // When rows below the held row changed (a new message, a row that grew) the held row moved
    // within the content: the view follows it, so the reader sees it where it was.
    function restoreReadersRow() {
        const held = root.heldRow;
        if (held === null || list.moving || settle.running)
            return;
        const moved = held.y - root.heldY;
        if (Math.abs(moved) < 0.5)
            return;
        root.heldY = held.y;
        root.restoring = true;
        list.contentY = list.contentY + moved;
        root.restoring = false;
    }

    // Qt.callLater is a method of the Qt object, which qmllint cannot tell.
    // qmllint disable
    function onNewestChanged() {
        if (!root.ready || !root.rows || root.rows.newestRowId === "")
            return;
        if (!root.firstScrollDone) {
            root.firstScrollDone = true;
            Qt.callLater(() => root.scrollToNewest(false));
            return;
        }
        // Read before the list lays the new row out: where the user was. A reader further up is
        // left where they are (the held row keeps its place).
        if (!list.dragging && !list.flicking && root.distanceFromNewest <= 80)
            Qt.callLater(() => root.scrollToNewest(true));
        else
            Qt.callLater(() => {
                    list.forceLayout();
                    root.restoreReadersRow();
                });
    }
    // qmllint enable

    onReadyChanged: root.onNewestChanged()
    Component.onCompleted: {
        root.viewComplete = true;
        root.onNewestChanged();
    }

    Connections {
        target: root.Window.window
        enabled: !root.aheadReady
        function onFrameSwapped() {
            root.aheadReady = true;
        }
    }

    // The held row moves within the content when rows below it change.
    Connections {
        target: root.heldRow
        function onYChanged() {
            root.restoreReadersRow();
        }
    }

    Connections {
        target: root.rows
        // Every row is new: the held one may be reused for another.
        function onModelReset() {
            root.heldRow = null;
        }
        function onNewestRowIdChanged() {
            root.onNewestChanged();
        }
    }

    ListView {
        id: list

        objectName: "chatList"
        anchors.fill: parent
        clip: true
        model: root.rows
        verticalLayoutDirection: ListView.BottomToTop
        spacing: Theme.space.s2
        topMargin: Theme.space.s3
        bottomMargin: Theme.space.s3
        reuseItems: true
        cacheBuffer: root.aheadReady ? 600 : 0
        boundsBehavior: Flickable.StopAtBounds
        // No current row: the view would keep the current row's delegate alive (hidden from drawing
        // only) when it scrolls out of the view, still reported to screen readers as shown.
        currentIndex: -1

        onContentYChanged: {
            root.holdReadersRow();
            root.maybeLoadOlder();
        }
        onContentHeightChanged: {
            root.restoreReadersRow();
            root.maybeLoadOlder();
        }
        onOriginYChanged: root.restoreReadersRow()
        onMovementEnded: root.maybeLoadOlder()
        onDraggingChanged: {
            if (list.dragging) {
                root.loadMoreLatched = false;
                settle.stop();
                root.dragStarted();
            }
        }

        NumberAnimation {
            id: settle

            target: list
            property: "contentY"
            duration: Theme.motion.durBase
            easing.type: Easing.OutCubic
        }

        // qmllint disable unqualified
        // One delegate per row; what it draws follows the row's kind. The row components reach the
        // delegate and the list by id (a Loader cannot take bound components).
        delegate: Loader {
            id: entry

            required property string kind
            required property var row

            width: list.width
            // A delegate waiting in the view's pool for reuse still holds the row it last showed:
            // hidden, it is gone for screen readers too until the view hands it a row again. The
            // reader's row is held by its delegate: a pooled one holds it no more.
            ListView.onPooled: {
                entry.visible = false;
                if (root.heldRow === entry)
                    root.heldRow = null;
            }
            ListView.onReused: entry.visible = true
            sourceComponent: {
                switch (entry.kind) {
                case "divider":
                    return dividerRow;
                case "system":
                    return systemRow;
                case "typing":
                    return typingRow;
                case "card":
                    return cardRow;
                default:
                    return messageRow;
                }
            }

            Component {
                id: dividerRow

                Item {
                    objectName: "dividerRow"
                    width: list.width
                    height: 24
                    Accessible.role: Accessible.ListItem
                    Accessible.name: entry.row.label ?? ""

                    Rectangle {
                        anchors.centerIn: parent
                        width: dividerText.implicitWidth + 16
                        height: 20
                        radius: 10
                        color: Theme.palette.ink.s100

                        Text {
                            id: dividerText

                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: entry.row.label ?? ""
                            font.pixelSize: Theme.fontSize.xxs
                            color: Theme.color.textTertiary
                        }
                    }
                }
            }
            Component {
                id: systemRow

                Text {
                    textFormat: Text.PlainText
                    objectName: "systemRow"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: entry.row.text ?? ""
                    width: list.width
                    leftPadding: Theme.space.s6
                    rightPadding: Theme.space.s6
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: entry.row.text ?? ""
                    font.pixelSize: Theme.fontSize.xxs
                    color: Theme.color.textSecondary
                }
            }
            Component {
                id: typingRow

                TypingRow {
                    width: list.width
                    avatarSource: root.agentAvatarSource
                    agentName: root.agentName
                }
            }
            Component {
                id: chatAvatar

                // People's avatar values (preset keys, addresses) become pictures here.
                ChatList.Avatar {
                    id: avatar

                    source: avatar.kind === "user" && typeof avatar.avatar === "string" ? ChatList.AvatarRules.resolveAvatarSource(avatar.avatar) : ""
                }
            }
            Component {
                id: messageRow

                MessageBubble {
                    objectName: "messageRow-" + entry.row.id
                    width: list.width
                    // (A reused delegate may see its next row before its next kind.)
                    role: entry.row.role ?? "them"
                    name: entry.row.name ?? ""
                    avatar: root.rowAvatar(entry.row.role ?? "them", entry.row.avatar ?? null)
                    failed: !!entry.row.failed
                    canRetry: !!entry.row.failed
                    text: entry.row.text ?? ""
                    image: entry.row.image ?? null
                    voice: entry.row.voice ?? null
                    messageKey: entry.row.id
                    uploading: !!entry.row.uploading
                    quotedMessage: entry.row.quotedMessage ?? null
                    selected: entry.row.id === root.selectedId
                    mentionLabels: root.mentionLabels
                    avatarDelegate: chatAvatar
                    // Not yet accepted by the service.
                    opacity: entry.row.pending && !entry.row.failed && !entry.row.uploading ? 0.7 : 1
                    onLongPress: anchor => root.menuRequested(entry.row, anchor)
                    onRetry: root.retryRequested(entry.row.id)
                    onPressImage: image => root.imagePressed(image)
                }
            }
            Component {
                id: cardRow

                CardMessage {
                    objectName: "messageRow-" + entry.row.id
                    width: list.width
                    messageId: entry.row.id
                    name: entry.row.name ?? ""
                    avatar: entry.row.avatar ? entry.row.avatar : root.agentAvatar
                    card: entry.row.card
                    conversationId: root.conversationId
                    quotedMessage: entry.row.quotedMessage ?? null
                    selected: entry.row.id === root.selectedId
                    avatarDelegate: chatAvatar
                    resolveAvatar: key => typeof key === "string" ? ChatList.AvatarRules.avatarPictureSource(key) : ""
                    onLongPress: anchor => root.menuRequested(entry.row, anchor)
                    onAction: (resolved, item) => root.cardAction(resolved, item)
                }
            }
        }
    }

    // While an older page loads, a spinner floats over the top of the rows. It is not part of the
    // list's content, so showing and hiding it moves no row.
    Spinner {
        objectName: "olderSpinner"
        anchors.top: parent.top
        anchors.topMargin: Theme.space.s2
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.loadingOlder
        size: 18
        color: Theme.palette.violet.s500
    }
}
