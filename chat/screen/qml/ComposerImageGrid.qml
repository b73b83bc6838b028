pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The composer's attached pictures: 64-point thumbnails, veiled with a spinner while uploading and
// with a "rotate" mark when the upload failed (pressing one retries it; pressing any other opens its
// preview). The dark disc at each corner removes the picture.
Item {
    id: root

    // A ComposerImages model (roles imageId, localUri, imageWidth, imageHeight, status).
    required property var images

    signal remove(string id)
    signal retry(string id)
    signal pressImage(var image)

    objectName: "composerImageGrid"
    implicitHeight: root.images && root.images.count > 0 ? 64 + 6 : 0
    visible: root.implicitHeight > 0

    Row {
        x: Theme.space.s4
        y: 6
        spacing: Theme.space.s2

        Repeater {
            model: root.images

            Item {
                id: thumb

                required property int index
                required property string imageId
                required property string localUri
                required property int imageWidth
                required property int imageHeight
                required property string status

                objectName: "composerImage" + thumb.index
                width: 64
                height: 64

                PressableScale {
                    id: face

                    objectName: "composerImagePress" + thumb.index
                    anchors.fill: parent
                    text: thumb.status === "failed" ? I18n.t("chat.a11yRetryImage") : I18n.t("chat.quotePreviewImage")
                    Accessible.description: thumb.status
                    onPress: {
                        if (thumb.status === "failed")
                            root.retry(thumb.imageId);
                        else
                            root.pressImage({
                                    "uri": thumb.localUri,
                                    "width": thumb.imageWidth,
                                    "height": thumb.imageHeight,
                                    "local": true
                                });
                    }

                    RoundedImage {
                        anchors.fill: parent
                        source: thumb.localUri
                        radius: 10
                        cover: true
                    }
                    Rectangle {
                        objectName: "composerImageVeil"
                        anchors.fill: parent
                        radius: 10
                        visible: thumb.status !== "ready"
                        color: thumb.status === "failed" ? Qt.rgba(0, 0, 0, 0.5) : Qt.rgba(0, 0, 0, 0.3)
                    }
                    Spinner {
                        anchors.centerIn: parent
                        visible: thumb.status === "uploading"
                        size: 20
                        color: Theme.color.textOnInverse
                    }
                    Icon {
                        objectName: "composerImageFailed"
                        anchors.centerIn: parent
                        visible: thumb.status === "failed"
                        name: "rotate"
                        size: 22
                        color: Theme.color.textOnInverse
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: 13
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.focusRing.borderColor
                        visible: face.visualFocus
                    }
                }
                PressableScale {
                    objectName: "composerImageRemove" + thumb.index
                    x: parent.width - 20 + 6
                    y: -6
                    width: 20
                    height: 20
                    scaleTo: 0.9
                    text: I18n.t("chat.a11yRemoveImage")
                    onPress: root.remove(thumb.imageId)

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.color.bgInverse
                        border.width: parent.visualFocus ? 2 : 0
                        border.color: Theme.focusRing.borderColor
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 12
                        color: Theme.color.textOnInverse
                    }
                }
            }
        }
    }
}
