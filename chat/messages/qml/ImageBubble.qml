pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// An image message: the picture covering a bubble sized by computeBubbleSize, cached in memory and
// on disk under its object key.
Item {
    id: root

    // { uri or url, objectKey or cacheKey, width, height, localUri (a picture on this computer, preferred) }
    property var image: null
    property bool mine: false
    property bool uploading: false
    property bool selected: false
    property string tail: root.mine ? "bottomRight" : "bottomLeft"

    signal pressed

    readonly property var size: MessageRules.computeBubbleSize(root.image ? root.image.width : undefined,
                                                               root.image ? root.image.height : undefined)
    readonly property string source: {
        const i = root.image;
        if (!i)
            return "";
        // A chat row gives `uri` (its local file when there is one, else the address).
        if (typeof i.uri === "string" && i.uri !== "")
            return i.uri;
        const local = i.localUri ?? i.localImageUri ?? "";
        return "" + (local !== "" ? local : (i.url ?? ""));
    }
    readonly property string cacheKey: {
        const i = root.image;
        const key = i ? (i.cacheKey ?? i.objectKey ?? "") : "";
        return typeof key === "string" ? key : "";
    }

    objectName: "imageBubble"
    implicitWidth: root.size.width
    implicitHeight: root.size.height
    // A picture a screen reader can open, as a tap does.
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("chat.quotePreviewImage")
    Accessible.onPressAction: root.pressed()

    BubbleBackground {
        anchors.fill: parent
        color: Theme.palette.ink.s100
        tail: root.tail
        radius: Theme.radius.bubble
        tailRadius: 6
        visible: picture.status !== BubbleImage.Ready || picture.opacity < 1
    }

    BubbleImage {
        id: picture

        objectName: "imageBubblePicture"
        anchors.fill: parent
        source: root.source
        cacheKey: root.cacheKey
        cache: ImageCache
        tail: root.tail
        radius: Theme.radius.bubble
        tailRadius: 6
        opacity: picture.status === BubbleImage.Ready ? 1 : 0

        Behavior on opacity {
            enabled: !Theme.reducedMotion
            NumberAnimation {
                duration: 100
            }
        }
    }

    // The veil over a picture being uploaded.
    BubbleBackground {
        objectName: "imageUploadVeil"
        anchors.fill: parent
        visible: root.uploading
        color: Qt.rgba(1, 1, 1, 0.55)
        tail: root.tail
        radius: Theme.radius.bubble
        tailRadius: 6

        Spinner {
            anchors.centerIn: parent
            size: 22
            color: Theme.palette.violet.s500
            running: root.uploading
        }
    }

    // The scrim while the bubble is the action menu's target.
    BubbleBackground {
        objectName: "imageSelectedScrim"
        anchors.fill: parent
        visible: root.selected
        color: Qt.rgba(0, 0, 0, 0.09)
        tail: root.tail
        radius: Theme.radius.bubble
        tailRadius: 6
    }

    TapHandler {
        longPressThreshold: 0.5
        onTapped: root.pressed()
    }
}
