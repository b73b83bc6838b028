import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// The route stack: every screen on the router's stack stays alive; only the top one shows. On a
// window wide enough for both, the Messages tab stays on the left and the chat (and what opens from
// it) shows beside it, with a splitter between them.
FocusScope {
    id: root

    readonly property bool wide: DesktopLayout.twoPanesFit(root.width)
    readonly property bool split: root.wide && DesktopLayout.stackSplits(Router.routes)
    readonly property int listWidth: DesktopLayout.listWidth(WindowMemory.listWidth > 0 ? WindowMemory.listWidth
                                                                                        : DesktopLayout.listDefault,
                                                             root.width)
    readonly property int detailX: root.split ? root.listWidth + 1 : 0

    objectName: "routeStack"

    Binding {
        target: Router
        property: "besideList"
        value: root.wide
    }

    // The delegate and the screens it loads read the entry and this view by id. Qt 6.4 cannot load a
    // bound component through a Loader, so this file is not "ComponentBehavior: Bound" and the
    // linter's unqualified-access check is off for the delegate.
    // qmllint disable unqualified
    Repeater {
        id: entries

        model: Router.stack

        Loader {
            id: entry

            required property int index
            required property string route
            required property string screen
            required property var params
            required property string href

            readonly property bool onTop: entry.index === Router.depth - 1
            readonly property bool isList: root.split && entry.index === 0

            objectName: entry.isList ? "listPane" : (root.split && entry.onTop ? "detailPane" : "")
            x: entry.isList ? 0 : root.detailX
            width: entry.isList ? root.listWidth : root.width - root.detailX
            height: root.height
            visible: entry.onTop || entry.isList
            enabled: entry.onTop || entry.isList
            focus: entry.onTop
            // An Escape nothing in the open chat took (its menus, sheets and previews close on it
            // first) hands the keyboard back to the list beside it.
            Keys.onEscapePressed: event => {
                const list = entries.itemAt(0);
                if (entry.onTop && entry.index > 0 && root.split && list)
                    list.forceActiveFocus(Qt.ShortcutFocusReason);
                else
                    event.accepted = false;
            }
            sourceComponent: {
                if (entry.route === "(global)/login")
                    return loginScreen;
                if (entry.route.startsWith("(main)/"))
                    return tabs;
                return placeholder;
            }

            Component {
                id: loginScreen

                PhoneLoginScreen {
                    focus: true
                    onDone: Router.replace("/")
                }
            }
            Component {
                id: tabs

                TabLayout {
                    focus: true
                    route: entry.route
                }
            }
            Component {
                id: placeholder

                ScreenHost {
                    focus: true
                    screen: entry.screen
                    params: entry.params
                    detail: entry.route === "+not-found" ? entry.href : ""
                }
            }
        }
    }
    // qmllint enable unqualified

    // Beside the list with no chat open yet.
    Rectangle {
        objectName: "emptyDetail"
        x: root.detailX
        width: root.width - root.detailX
        height: root.height
        visible: root.split && Router.depth === 1
        color: Theme.color.bgApp

        Text {
            anchors.centerIn: parent
            text: I18n.t("desktop.noChatOpen")
            textFormat: Text.PlainText
            color: Theme.color.textTertiary
            font.pixelSize: Theme.fontSize.base
        }
    }

    Rectangle {
        objectName: "splitter"
        x: root.listWidth
        width: 1
        height: root.height
        visible: root.split
        color: Theme.color.borderSubtle

        MouseArea {
            id: splitterHandle

            // Moves the list's edge to `x` (within the list's limits) and remembers it.
            function moveTo(x: real) {
                WindowMemory.listWidth = DesktopLayout.listWidth(Math.round(x), root.width);
            }

            objectName: "splitterHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 9
            height: parent.height
            cursorShape: Qt.SplitHCursor
            preventStealing: true
            activeFocusOnTab: root.split
            onPositionChanged: mouse => {
                if (pressed)
                    splitterHandle.moveTo(mapToItem(root, mouse.x, 0).x);
            }
            // The keyboard and assistive technology move the edge in steps of 20 points.
            Keys.onLeftPressed: splitterHandle.moveTo(root.listWidth - 20)
            Keys.onRightPressed: splitterHandle.moveTo(root.listWidth + 20)
            Accessible.role: Accessible.Splitter
            Accessible.name: I18n.t("desktop.splitter")
            Accessible.description: String(root.listWidth)
            Accessible.onDecreaseAction: splitterHandle.moveTo(root.listWidth - 20)
            Accessible.onIncreaseAction: splitterHandle.moveTo(root.listWidth + 20)

            Rectangle {
                anchors.fill: parent
                visible: splitterHandle.activeFocus
                color: "transparent"
                border.width: 2
                border.color: Theme.focusRing.borderColor
            }
        }
    }

    ShortcutsSheet {
        id: shortcutsSheet
    }
    Shortcut {
        sequences: ["F1", "Ctrl+/"]
        onActivated: shortcutsSheet.visible = true
    }

    // Tabs from anywhere once signed in: the tab's first screen.
    readonly property bool signedIn: DesktopLayout.tabsAtBottom(Router.routes)

    Shortcut {
        sequence: "Ctrl+1"
        enabled: root.signedIn
        onActivated: Router.resetStackToList("/")
    }
    Shortcut {
        sequence: "Ctrl+2"
        enabled: root.signedIn
        onActivated: Router.resetStackToList("/missions")
    }
    Shortcut {
        sequence: "Ctrl+3"
        enabled: root.signedIn
        onActivated: Router.resetStackToList("/me")
    }
}
