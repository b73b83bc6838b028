pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// A picture over the whole screen on black, fitted inside it. A tap anywhere, the close button or
// Escape closes it. `image` is {uri, width, height, local, cacheKey} or null.
FocusScope {
    id: root

    property var image: null
    readonly property bool open: root.image !== null

    signal closed

    objectName: "imagePreview"
    visible: root.opacity > 0
    opacity: root.open ? 1 : 0
    focus: root.open

    Behavior on opacity  {
        NumberAnimation {
            duration: ReducedMotionController.reducedMotion ? 0 : Theme.motion.durBase
        }
    }

    Keys.onEscapePressed: root.closed()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    // Through the image cache, like the bubbles: its scheme, download and decode limits apply.
    BubbleImage {
        id: picture

        objectName: "imagePreviewPicture"
        anchors.fill: parent
        cover: false
        radius: 0
        tailRadius: 0
        tail: ""
        cache: ImageCache
        source: root.image && typeof root.image.uri === "string" ? root.image.uri : ""
        cacheKey: root.image && typeof root.image.cacheKey === "string" ? root.image.cacheKey : ""
    }
    Spinner {
        anchors.centerIn: parent
        color: "white"
        size: 28
        visible: picture.status === BubbleImage.Loading
    }
    TapHandler {
        onTapped: root.closed()
    }
    Rectangle {
        objectName: "imagePreviewClose"
        width: 32
        height: 32
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.5)
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.space.s4
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("common.close")
        Accessible.onPressAction: root.closed()

        Icon {
            anchors.centerIn: parent
            name: "close"
            size: 18
            color: "white"
        }
        TapHandler {
            onTapped: root.closed()
        }
    }
}
