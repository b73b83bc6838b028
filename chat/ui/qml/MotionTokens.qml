pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property var easeOut: [0.22, 1, 0.36, 1, 1, 1]
    readonly property var easeInOut: [0.65, 0, 0.35, 1, 1, 1]
    readonly property var spring: [0.34, 1.56, 0.64, 1, 1, 1]
    readonly property var easeContent: [0.2, 0.7, 0.3, 1, 1, 1]
    readonly property var easeMascot: [0.4, 0, 0.2, 1, 1, 1]
    readonly property int durFast: 120
    readonly property int durBase: 200
    readonly property int durSlow: 320
    readonly property int durSlide: 450
    readonly property int durProgress: 420
    readonly property int durMascot: 340
    readonly property int durBackExit: 440
}
