pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A segmented step indicator: `total` segments, the first `count` filled. A segment that becomes
// filled grows from its left edge.
Item {
    id: root

    property int count: 0
    property int total: 1

    // The segment that grows after `count` went up; -1 for none.
    property int growing: -1
    property int previousCount: 0
    readonly property var growCurve: Theme.motion.easeContent

    implicitHeight: 5
    implicitWidth: 200
    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.count + "/" + root.total

    onCountChanged: {
        root.growing = root.count > root.previousCount && !Theme.reducedMotion ? root.count - 1 : -1;
        root.previousCount = root.count;
    }
    Component.onCompleted: root.previousCount = root.count

    Row {
        anchors.fill: parent
        spacing: 6

        Repeater {
            model: Math.max(0, root.total)

            Rectangle {
                id: segment

                required property int index
                readonly property bool filled: segment.index < root.count

                width: (root.width - 6 * Math.max(0, root.total - 1)) / Math.max(1, root.total)
                height: 5
                radius: 99
                color: Theme.palette.ink.s150

                Rectangle {
                    id: fill

                    objectName: "progressFill"
                    height: parent.height
                    radius: parent.radius
                    color: Theme.color.accent
                    visible: segment.filled
                    width: parent.width
                    transform: Scale {
                        id: grow

                        xScale: 1
                    }
                }

                NumberAnimation {
                    id: growAnimation

                    target: grow
                    property: "xScale"
                    from: 0
                    to: 1
                    duration: Theme.motion.durProgress
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: root.growCurve
                }

                Connections {
                    target: root

                    function onGrowingChanged() {
                        if (root.growing === segment.index) {
                            growAnimation.restart();
                        } else {
                            growAnimation.stop();
                            grow.xScale = 1;
                        }
                    }
                }
            }
        }
    }
}
