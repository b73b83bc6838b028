pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A picture in a circle, squircle or rounded square, or the name's initial when there is no picture;
// optionally with an online dot at the lower right.
Item {
    id: root

    property url source
    property string name
    property real size: 40
    // "circle", "squircle" or "rounded"
    property string shape: "rounded"
    property color bg: Theme.palette.ink.s100
    property color fg: Theme.color.textPrimary
    // The ring's colour; transparent draws no ring.
    property color ring: "transparent"
    property real ringWidth: 2
    property bool online: false
    // "cover" or "contain"
    property string imageResizeMode: "cover"

    readonly property real cornerRadius: KitRules.avatarCornerRadius(root.shape, root.size)
    readonly property bool hasPicture: ("" + root.source) !== "" && picture.status !== RoundedImage.Error
    readonly property string initial: KitRules.avatarInitial(root.name)
    readonly property int dotSize: KitRules.avatarDotSize(root.size)

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.role: Accessible.Graphic
    Accessible.name: root.name

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: root.cornerRadius
        color: root.bg

        RoundedImage {
            id: picture

            objectName: "avatarPicture"
            anchors.fill: parent
            source: root.source
            radius: root.cornerRadius
            cover: root.imageResizeMode !== "contain"
            visible: root.hasPicture
        }

        Text {
            textFormat: Text.PlainText
            objectName: "avatarInitial"
            anchors.centerIn: parent
            visible: !root.hasPicture
            text: root.initial
            color: root.fg
            font.pixelSize: Math.round(0.42 * root.size)
            font.weight: Font.ExtraBold
        }
    }

    // The ring, drawn over the picture.
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: root.ring.a > 0 ? root.ringWidth : 0
        border.color: root.ring
        visible: root.ring.a > 0
    }

    Rectangle {
        objectName: "avatarOnlineDot"
        visible: root.online
        width: root.dotSize
        height: root.dotSize
        radius: root.dotSize / 2
        x: root.size + 1 - root.dotSize
        y: root.size + 1 - root.dotSize
        color: Theme.color.online
        border.width: 2
        border.color: Theme.color.bgSurface
    }
}
