import QtQuick
import Kelo.Ui
import Kelo.ChatScreen

// The rows of a chat, newest at the bottom. (Unbound components: the row delegates load them.) The model holds them newest first and the list is laid
// out bottom to top, so pages of older rows are added at the far end without moving what the user
// reads, and a new message lands next to the composer.
// Scrolling: the first newest row jumps into view; later ones scroll into view only while the user
// is not dragging and reads within 80 points of the newest end. Near the oldest end (0.3 of the
// view's height) the next older page is asked for, unless one is loading, there is none, or the
// last attempt failed and the user has not started a new drag since.
Item {
    id: root

    required property ChatRowsModel rows
    property bool ready: false
    property bool hasMoreOlder: false
    property bool loadingOlder: false
    property url agentAvatarSource
    property string agentName
    // The id of the message whose menu is open ("" when none).
    property string selectedId
    property bool firstScrollDone: false
    // Set when an older page failed; cleared when the user starts the next drag.
    property bool loadMoreLatched: false
    readonly property alias view: list

    // How far the view is from either end of the content, in points.
    readonly property real distanceFromNewest: list.originY + list.contentHeight + list.bottomMargin - list.contentY - list.height
    readonly property real distanceFromOldest: list.contentY + list.topMargin - list.originY

    signal loadOlderRequested
    signal menuRequested(var row, var anchor)
    signal imagePressed(var image)
    signal retryRequested(string clientMessageId)
    signal dragStarted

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

    function scrollToNewest(animated: bool) {
        // Lay the new rows out first so the content's end is known.
        list.forceLayout();
        if (animated && !ReducedMotionController.reducedMotion) {
            settle.to = list.originY + list.contentHeight + list.bottomMargin - list.height;
            settle.restart();
        } else {
            list.positionViewAtBeginning();
        }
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
        // Read before the list lays the new row out: where the user was.
        if (!list.dragging && !list.flicking && root.distanceFromNewest <= 80) {
            Qt.callLater(() => root.scrollToNewest(true));
        } else {
            // Reading older messages: the row in the middle of the view stays where it is.
            const probe = list.itemAt(list.width / 2, list.contentY + list.height / 2);
            if (!probe)
                return;
            const offset = probe.y - list.contentY;
            Qt.callLater(() => {
                    list.forceLayout();
                    list.contentY = probe.y - offset;
                });
        }
    }
    // qmllint enable

    onReadyChanged: root.onNewestChanged()
    Component.onCompleted: root.onNewestChanged()

    Connections {
        target: root.rows
        function onNewestRowIdChanged() {
            root.onNewestChanged();
        }
    }

    ListView {
        id: list

        objectName: "chatList"
        anchors.fill: parent
        model: root.rows
        verticalLayoutDirection: ListView.BottomToTop
        spacing: Theme.space.s2
        topMargin: Theme.space.s3
        bottomMargin: Theme.space.s3
        reuseItems: true
        cacheBuffer: 600
        boundsBehavior: Flickable.StopAtBounds

        onContentYChanged: root.maybeLoadOlder()
        onContentHeightChanged: root.maybeLoadOlder()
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
        footer: Item {
            width: list.width
            height: root.loadingOlder ? 36 : 0

            Spinner {
                objectName: "olderSpinner"
                anchors.centerIn: parent
                visible: root.loadingOlder
                size: 18
                color: Theme.palette.violet.s500
            }
        }
        footerPositioning: ListView.InlineFooter

        // One delegate per row; what it draws follows the row's kind. The row components reach the
        // delegate and the list by id (a Loader cannot take bound components).
        delegate: Loader {
            id: entry

            required property string kind
            required property var row

            width: list.width
            sourceComponent: {
                switch (entry.kind) {
                case "divider":
                    return dividerRow;
                case "system":
                    return systemRow;
                case "typing":
                    return typingRow;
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

                    Rectangle {
                        anchors.centerIn: parent
                        width: dividerText.implicitWidth + 16
                        height: 20
                        radius: 10
                        color: Theme.palette.ink.s100

                        Text {
                            id: dividerText

                            anchors.centerIn: parent
                            text: entry.row.label
                            font.pixelSize: Theme.fontSize.xxs
                            color: Theme.color.textTertiary
                        }
                    }
                }
            }
            Component {
                id: systemRow

                Text {
                    objectName: "systemRow"
                    width: list.width
                    leftPadding: Theme.space.s6
                    rightPadding: Theme.space.s6
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: entry.row.text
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
                id: messageRow

                MessageRow {
                    width: list.width
                    row: entry.row
                    selectedId: root.selectedId
                    onMenuRequested: (row, anchor) => root.menuRequested(row, anchor)
                    onImagePressed: image => root.imagePressed(image)
                    onRetryRequested: id => root.retryRequested(id)
                }
            }
        }
    }
}
