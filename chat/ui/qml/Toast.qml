pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui

// The single toast host, mounted once above every screen. It draws the toast store's message near
// the bottom edge and never takes a press.
Item {
    id: root

    property real safeAreaBottom: 0

    parent: Overlay.overlay
    anchors.fill: parent
    z: 1000
    enabled: false
    visible: ToastStore.shown

    Rectangle {
        objectName: "toastBox"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.safeAreaBottom + 80
        width: Math.min(label.implicitWidth + 2 * Theme.space.s4, root.width - 2 * Theme.space.s6)
        height: label.implicitHeight + 2 * 10
        radius: Theme.radius.lg
        color: Qt.rgba(0, 0, 0, 0.82)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: ToastStore.message

        Text {
            id: label

            textFormat: Text.PlainText
            objectName: "toastText"
            anchors.fill: parent
            anchors.leftMargin: Theme.space.s4
            anchors.rightMargin: Theme.space.s4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: ToastStore.message
            color: Theme.palette.white
            font.pixelSize: Theme.fontSize.sm
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
