pragma ComponentBehavior: Bound
import QtQuick

// The octopus mascot picture, fitted into a `size` square.
Image {
    id: root

    // "pink", "brown" or "yellow"
    property string variant: "pink"
    property real size: 120

    width: root.size
    height: root.size
    readonly property string picture: root.variant === "brown" || root.variant === "yellow" ? root.variant : "pink"

    source: "qrc:/kelo/assets/mascots/mascot-" + root.picture + ".svg"
    fillMode: Image.PreserveAspectFit
    sourceSize.width: root.size * 2
    sourceSize.height: root.size * 2
    smooth: true
    Accessible.ignored: true
}
