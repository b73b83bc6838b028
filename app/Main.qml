pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Shell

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
    color: "#FAF9FC"

    BootView {
        anchors.fill: parent
    }
}
