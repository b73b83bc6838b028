pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Shell
import Kelo.Frame

// The one window of the program.
Window {
    id: window

    objectName: AppManifest.windowLabel
    title: AppManifest.windowTitle
    width: AppManifest.windowWidth
    height: AppManifest.windowHeight
    minimumWidth: AppManifest.minimumWidth
    minimumHeight: AppManifest.minimumHeight
    visible: true
    color: "#FAF9FC" // the application background, before the first screen

    RootLayout {
        anchors.fill: parent
        focus: true
    }
}
