import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// What the window shows: a spinner until consent, fonts and session are settled (with the privacy
// dialog over it when consent is required), then the route stack with the application's overlays.
// A focus scope, so the keyboard focus the window gives it reaches the screen on top of the stack.
FocusScope {
    id: root

    readonly property string phase: RootLayoutController.phase

    objectName: "rootLayout"

    // A closed alert or popup hands the focus back to the window itself, which leaves the keyboard
    // (and a screen reader's focus) nowhere; give it back to the screen on top of the stack.
    Connections {
        target: root.Window.window

        function onActiveFocusItemChanged() {
            const window = root.Window.window;
            // Qt.callLater is a method of the Qt object, which qmllint cannot tell.
            // qmllint disable
            if (window && window.activeFocusItem === window.contentItem)
                Qt.callLater(root.forceActiveFocus);
            // qmllint enable
        }
    }

    Rectangle {
        objectName: "bootSpinner"
        anchors.fill: parent
        visible: root.phase !== "ready"
        color: Theme.color.bgApp

        Spinner {
            anchors.centerIn: parent
            size: 28
            color: Theme.color.accent
        }
    }

    Loader {
        active: root.phase === "consent" && ConsentStore.status === "required"

        sourceComponent: Item {
            PrivacyConsentModal {
                visible: true
                onAccept: ConsentStore.accept()
                onDecline: ConsentStore.decline()
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.phase === "ready"
        focus: true

        sourceComponent: FocusScope {
            focus: true

            RouteStackView {
                anchors.fill: parent
                focus: true
            }
            StartupOverlay {
                anchors.fill: parent
            }
            AiConsentModal {
                visible: AiConsentProvider.dialogShown
                onAccept: AiConsentProvider.accept()
                onDecline: AiConsentProvider.decline()
            }
            AlertDialog {
                okText: I18n.t("common.ok")
            }
            Toast {}
        }
    }
}
