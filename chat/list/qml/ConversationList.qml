pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui as Ui
import Kelo.I18n
import Kelo.ChatList

// The Messages tab: one card per island, each opening the island's group chat, with the private
// chat with the agent under it. Pull down (or Ctrl+R / F5) to refresh.
FocusScope {
    id: root

    // The route's parameters (none are used).
    required property var params
    // The screen's state and actions; replaceable for tests.
    property ConversationListController controller: ownController

    readonly property real pullThreshold: 64

    ConversationListController {
        id: ownController

        services: ConversationListServices
    }

    Connections {
        target: root.controller

        function onRefreshFailed() {
            Ui.ToastStore.show(I18n.t("conversations.refreshFailed"));
        }
    }

    Component.onCompleted: root.controller.start()

    Shortcut {
        sequences: ["Ctrl+R", "F5"]
        enabled: root.visible
        onActivated: root.controller.refresh()
    }

    // The next or previous chat of the list, from anywhere in the window.
    Shortcut {
        sequences: ["Alt+Down", "Ctrl+Tab"]
        onActivated: root.controller.moveChat(1)
    }
    Shortcut {
        sequences: ["Alt+Up", "Ctrl+Shift+Tab", "Ctrl+Shift+Backtab"]
        onActivated: root.controller.moveChat(-1)
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Theme.color.bgListDeep
    }

    ConversationListHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        titleLongPressEnabled: root.controller.debugToolsEnabled
        onAddIsland: root.controller.addIsland()
        onTitleLongPressed: root.controller.openDebug()
    }

    Column {
        id: errorState

        objectName: "errorState"
        anchors.centerIn: list
        visible: root.controller.status === "error"
        spacing: Ui.Theme.space.s4

        Text {
            textFormat: Text.PlainText
            objectName: "errorText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.t("conversations.error")
            color: Ui.Theme.color.textSecondary
            font.pixelSize: Ui.Theme.fontSize.base
        }
        Ui.Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: I18n.t("common.retry")
            size: "md"
            block: false
            onPress: root.controller.retry()
        }
    }

    // The first row (a focusable item) under `item`, or with `selectedOnly` the open chat's row.
    function findRow(item, selectedOnly) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.activeFocusOnTab && child.visible && (!selectedOnly || child["selected"] === true))
                return child;
            const found = root.findRow(child, selectedOnly);
            if (found)
                return found;
        }
        return null;
    }

    ListView {
        id: list

        objectName: "conversationListView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: root.controller.status !== "error"
        clip: true
        focus: true
        activeFocusOnTab: false
        model: root.controller.model
        spacing: Ui.Theme.space.s4
        // Room for the spinner while loading or refreshing.
        topMargin: Ui.Theme.space.s3 + (root.controller.refreshing ? 22 + Ui.Theme.space.s3 : 0)
        bottomMargin: Ui.Theme.space.s3
        boundsBehavior: Flickable.DragOverBounds
        keyNavigationEnabled: false

        property bool pullArmed: false

        // The keyboard handed to the list lands on the open chat's row (else the first row), so Up,
        // Down and Enter go on from there.
        onActiveFocusChanged: {
            if (!list.activeFocus)
                return;
            const row = root.findRow(list.contentItem, true) ?? root.findRow(list.contentItem, false);
            if (row)
                row.forceActiveFocus(Qt.OtherFocusReason);
        }

        onContentYChanged: {
            if (list.dragging && list.contentY < list.originY - list.topMargin - root.pullThreshold)
                list.pullArmed = true;
        }
        onDraggingChanged: {
            if (!list.dragging && list.pullArmed) {
                list.pullArmed = false;
                root.controller.refresh();
            }
        }

        delegate: IslandCard {
            x: Ui.Theme.space.s3
            width: list.width - 2 * Ui.Theme.space.s3
            controller: root.controller
        }

        ScrollBar.vertical: ScrollBar {}
    }

    // While loading or refreshing, at the top of the list.
    Ui.Spinner {
        objectName: "refreshSpinner"
        anchors.horizontalCenter: list.horizontalCenter
        anchors.top: list.top
        anchors.topMargin: Ui.Theme.space.s3 + Math.max(0, list.originY - list.topMargin - list.contentY)
        visible: list.visible && root.controller.refreshing
        color: Ui.Theme.color.accent
        size: 22
    }

    Text {
        textFormat: Text.PlainText
        objectName: "emptyState"
        anchors.horizontalCenter: list.horizontalCenter
        anchors.top: list.top
        anchors.topMargin: Ui.Theme.space.s8
        visible: list.visible && root.controller.status === "ready" && root.controller.groupCount === 0
        text: I18n.t("conversations.empty")
        color: Ui.Theme.color.textTertiary
        font.pixelSize: Ui.Theme.fontSize.sm
    }
}
