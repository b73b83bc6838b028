pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// The menu of one message over the pressed bubble: Copy, Quote and Recall as the target allows,
// side by side, placed above the bubble when it fits (else below) with a pointer towards it.
// `target` is {messageId, text, quote, canQuote, canRecall, anchor} or null; the anchor is in
// window coordinates. The transparent backdrop ("Cancel") and Escape close it; Left and Right move
// between the actions and Enter or Space chooses one.
FocusScope {
    id: root

    property var target: null
    // The window's safe-area insets.
    property real safeTop: 0
    property real safeBottom: 0
    property real safeLeft: 0
    property real safeRight: 0
    readonly property real actionWidth: 54
    readonly property real actionHeight: 46
    readonly property var labels: ({
            "copy": I18n.t("chat.actionCopy"),
            "quote": I18n.t("chat.actionQuote"),
            "recall": I18n.t("chat.actionRecall")
        })
    readonly property var icons: ({
            "copy": "copy",
            "quote": "quote",
            "recall": "rotate"
        })
    readonly property var entries: root.target ? ChatScreenRules.menuActions(root.target) : []
    readonly property bool open: root.target !== null && root.entries.length > 0
    // The overlay's own origin in the window, so the anchor can be converted into its coordinates.
    readonly property point origin: root.mapToItem(null, 0, 0)
    readonly property var position: {
        if (!root.open || !root.Window.window)
            return null;
        const a = root.target.anchor;
        return ChatScreenRules.menuPosition({
                "x": a.x - root.origin.x,
                "y": a.y - root.origin.y,
                "width": a.width,
                "height": a.height
            }, menu.width, menu.height, root.width, root.height, {
                "gap": 16,
                "safeTop": root.safeTop + 8,
                "safeBottom": root.safeBottom + 8,
                "safeLeft": Math.max(12, root.safeLeft),
                "safeRight": Math.max(12, root.safeRight)
            });
    }

    signal chosen(string key)
    signal dismissed

    objectName: "messageActionMenu"
    visible: root.open
    onOpenChanged: {
        if (root.open) {
            actions.currentIndex = 0;
            actions.forceActiveFocus();
        }
    }
    Keys.onEscapePressed: root.dismissed()

    MouseArea {
        objectName: "messageActionBackdrop"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.dismissed()
        onWheel: root.dismissed()
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("common.cancel")
        Accessible.onPressAction: root.dismissed()
    }

    Item {
        id: menu

        x: root.position ? root.position.left : 0
        y: root.position ? root.position.top : 0
        width: root.entries.length * root.actionWidth
        height: root.actionHeight

        Shadow {
            anchors.fill: box
            cornerRadius: box.radius
            token: Theme.shadows.lg
        }
        Rectangle {
            id: box

            anchors.fill: parent
            radius: Theme.radius.lg
            color: Theme.color.bgSurface
            clip: true

            ListView {
                id: actions

                objectName: "messageActionList"
                anchors.fill: parent
                orientation: ListView.Horizontal
                interactive: false
                focus: true
                keyNavigationEnabled: true
                model: root.entries
                Accessible.role: Accessible.MenuBar
                Keys.onReturnPressed: root.choose(actions.currentIndex)
                Keys.onEnterPressed: root.choose(actions.currentIndex)
                Keys.onSpacePressed: root.choose(actions.currentIndex)

                delegate: PressableScale {
                    id: action

                    required property int index
                    required property string modelData

                    objectName: "menu-" + action.modelData
                    width: root.actionWidth
                    height: root.actionHeight
                    scaleTo: 1
                    focusPolicy: Qt.NoFocus
                    text: root.labels[action.modelData]
                    Accessible.role: Accessible.MenuItem
                    onPress: root.choose(action.index)

                    Rectangle {
                        anchors.fill: parent
                        color: action.down ? Theme.palette.ink.s100 : (action.ListView.isCurrentItem && actions.activeFocus ? Theme.palette.ink.s50 : "transparent")
                    }
                    Rectangle {
                        // The hairline between an action and the one before it.
                        visible: action.index > 0
                        width: 1
                        height: parent.height - 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.color.borderSubtle
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 3

                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: root.icons[action.modelData]
                            size: 17
                            color: Theme.color.accentText
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.labels[action.modelData]
                            font.pixelSize: Theme.fontSize.xxs
                            font.weight: Font.Medium
                            color: Theme.color.accentText
                        }
                    }
                }
            }
        }
        Shape {
            id: pointer

            // The pointer towards the bubble: under the menu pointing down, or over it pointing up.
            objectName: "messageActionPointer"
            readonly property bool below: root.position !== null && root.position.placement === "below"

            x: (root.position ? root.position.pointerX : menu.width / 2) - 7
            y: below ? -7 : 45
            width: 14
            height: 7

            ShapePath {
                strokeWidth: -1
                fillColor: Theme.color.bgSurface
                startX: 0
                startY: pointer.below ? 7 : 0

                PathLine {
                    x: 7
                    y: pointer.below ? 0 : 7
                }
                PathLine {
                    x: 14
                    y: pointer.below ? 7 : 0
                }
            }
        }
    }

    function choose(index: int) {
        if (index < 0 || index >= root.entries.length)
            return;
        root.chosen(root.entries[index]);
    }
}
