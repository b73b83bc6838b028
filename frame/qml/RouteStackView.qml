import QtQuick
import Kelo.Frame

// The route stack: every screen on the router's stack stays alive; only the top one shows.
FocusScope {
    id: root

    objectName: "routeStack"

    // The delegate and the screens it loads read the entry and this view by id. Qt 6.4 cannot load a
    // bound component through a Loader, so this file is not "ComponentBehavior: Bound" and the
    // linter's unqualified-access check is off for the delegate.
    // qmllint disable unqualified
    Repeater {
        model: Router.stack

        Loader {
            id: entry

            required property int index
            required property string route
            required property string screen
            required property var params
            required property string href

            readonly property bool onTop: entry.index === Router.depth - 1

            width: root.width
            height: root.height
            visible: entry.onTop
            enabled: entry.onTop
            focus: entry.onTop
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
                    onDone: Router.replace("/")
                }
            }
            Component {
                id: tabs

                TabLayout {
                    route: entry.route
                }
            }
            Component {
                id: placeholder

                ScreenHost {
                    screen: entry.screen
                    params: entry.params
                    detail: entry.route === "+not-found" ? entry.href : ""
                }
            }
        }
    }
    // qmllint enable unqualified
}
