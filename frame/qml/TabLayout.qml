pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// The main tabs: the current tab's screen over a tab bar. "space" has no tab button; it opens only
// by address.
Item {
    id: root

    // The "(main)" route on top of the stack, e.g. "(main)/missions".
    required property string route
    readonly property string tab: root.route.slice("(main)/".length)
    readonly property var screens: ({
            "index": "ConversationList",
            "space": "SpaceScreen",
            "missions": "MissionsScreen",
            "me": "MeScreen"
        })

    objectName: "tabLayout"

    // One screen per tab, made when the tab is first shown and kept while the tabs are: switching
    // back finds the list where it was left (scroll position, state, one "shown" report).
    Item {
        objectName: "tabPages"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: tabBar.top

        Repeater {
            model: Object.keys(root.screens)

            Loader {
                id: page

                required property string modelData
                readonly property bool current: root.tab === page.modelData
                // Set once the tab is left: it stays made from then on.
                property bool visited: false

                // The page's screen, once the tab is first shown. (Loaded by address: Qt 6.4 cannot
                // make an inline component of a bound file through a Loader.)
                function make(): void {
                    if (page.status === Loader.Null && (page.current || page.visited))
                        page.setSource(Qt.resolvedUrl("ScreenHost.qml"), {
                            "screen": root.screens[page.modelData],
                            "focus": true
                        });
                }

                objectName: "tabPage_" + page.modelData
                anchors.fill: parent
                visible: page.current
                enabled: page.current
                focus: page.current
                onCurrentChanged: {
                    if (!page.current)
                        page.visited = true;
                    page.make();
                }
                onLoaded: page.item.focus = true
                Component.onCompleted: page.make()
            }
        }
    }

    Rectangle {
        id: tabBar

        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.layout.tabbarHeight
        color: Theme.color.bgSurface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: Theme.color.borderSubtle
        }

        Row {
            anchors.fill: parent
            anchors.topMargin: 1

            Repeater {
                model: [
                    {
                        "name": "index",
                        "href": "/",
                        "titleKey": "tabs.messages",
                        "icon": "message-circle"
                    },
                    {
                        "name": "missions",
                        "href": "/missions",
                        "titleKey": "tabs.missions",
                        "icon": "shell"
                    },
                    {
                        "name": "me",
                        "href": "/me",
                        "titleKey": "tabs.me",
                        "icon": "user"
                    }
                ]

                PressableScale {
                    id: tabButton

                    required property var modelData
                    readonly property bool focused: root.tab === tabButton.modelData.name
                    readonly property color tint: tabButton.focused ? Theme.palette.violet.s600
                                                                    : Theme.color.textTertiary

                    objectName: "tab_" + tabButton.modelData.name
                    width: parent.width / 3
                    height: parent.height
                    text: I18n.t(tabButton.modelData.titleKey)
                    Accessible.role: Accessible.PageTab
                    Accessible.name: tabButton.text
                    Accessible.selected: tabButton.focused
                    onPress: Router.navigate(tabButton.modelData.href)

                    Column {
                        anchors.centerIn: parent
                        spacing: 2

                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tabButton.modelData.icon
                            size: 24
                            filled: tabButton.focused
                            color: tabButton.tint
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.text
                            font.pixelSize: 10
                            font.weight: Theme.weight.bold
                            color: tabButton.tint
                        }
                    }
                }
            }
        }
    }
}
