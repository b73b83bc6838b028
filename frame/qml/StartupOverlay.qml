pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// Covers the first screen until the route guard knows where a signed-in user goes; offers a retry
// when the island count could not be loaded.
Rectangle {
    id: root

    readonly property string mode: RootLayoutController.overlay

    objectName: "startupOverlay"
    color: Theme.color.bgApp
    visible: root.mode !== "none"

    // Nothing underneath takes a press while the overlay is up.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Spinner {
        anchors.centerIn: parent
        size: 28
        color: Theme.color.accent
        visible: root.mode === "spinner"
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.space.s4
        visible: root.mode === "error"

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.t("common.loadFailed")
            font.pixelSize: Theme.fontSize.base
            color: Theme.color.textSecondary
        }
        Button {
            objectName: "startupRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            block: false
            size: "md"
            label: I18n.t("common.retry")
            onPress: RootLayoutController.retryIslandCount()
        }
    }
}
