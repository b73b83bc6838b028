pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Shell
import Kelo.Frame
import Kelo.Messaging

// The one window of the program. It shows once it is back where it was left.
Window {
    id: window

    readonly property int unread: ConversationsStore.totalUnread

    objectName: AppManifest.windowLabel
    title: window.unread > 0 ? AppManifest.windowTitle + " (" + window.unread + ")" : AppManifest.windowTitle
    width: AppManifest.windowWidth
    height: AppManifest.windowHeight
    minimumWidth: AppManifest.minimumWidth
    minimumHeight: AppManifest.minimumHeight
    visible: false
    color: "#FAF9FC" // the application background, before the first screen

    Component.onCompleted: WindowMemory.restore(window)

    RootLayout {
        anchors.fill: parent
        focus: true
    }
}
