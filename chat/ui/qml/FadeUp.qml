pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// Fades its children in while sliding them up by `distance`, after `delay`. Under reduced motion
// they appear in place at once.
Item {
    id: root

    property int delay: 0
    property real distance: 12
    property int duration: 500
    property var easing: Theme.motion.easeOut
    default property alias content: body.data

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    Item {
        id: body

        width: root.width
        height: root.height
        opacity: Theme.reducedMotion ? 1 : 0
        y: Theme.reducedMotion ? 0 : root.distance
    }

    SequentialAnimation {
        id: entrance

        PauseAnimation {
            duration: root.delay
        }
        ParallelAnimation {
            NumberAnimation {
                target: body
                property: "opacity"
                to: 1
                duration: root.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.easing
            }
            NumberAnimation {
                target: body
                property: "y"
                to: 0
                duration: root.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.easing
            }
        }
    }

    Component.onCompleted: {
        if (!Theme.reducedMotion)
            entrance.start();
    }
}
