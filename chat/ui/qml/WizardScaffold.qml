pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The frame of a multi-step wizard: the gradient, a back button, the segmented progress bar, a
// mascot floating above the content at the step's resting place (or where the step asks it to
// sit), and the step itself, which slides in from the side it comes from.
Item {
    id: root

    default property alias content: stage.data
    property int stepIndex: 0
    property int total: 3
    // +1 forward, -1 back
    property int direction: 1
    property string mascotVariant: "pink"
    property string gradient: "violet-top"
    property bool showMascot: true
    property int litCount: root.stepIndex + 1
    property bool backHidden: false
    // null, or {x: from the screen's centre, y: from the top, scale}
    property var mascotTarget: null
    property real safeAreaTop: 0
    readonly property real topBarHeight: 56

    signal back

    // The mascot's resting places per step index, in a 320-wide grid.
    readonly property var restingPlaces: [[0, 50, 1], [0, 68, 1 / 3], [0, 20, 0.5], [0, 10, 0.87]]
    readonly property real gridScale: Math.min(root.width, 400) / 320
    readonly property var mascotPlace: {
        if (root.mascotTarget)
            return [root.mascotTarget.x, root.mascotTarget.y, root.mascotTarget.scale];
        const rest = root.restingPlaces[Math.max(0, Math.min(root.stepIndex, root.restingPlaces.length - 1))];
        return [rest[0] * root.gridScale, rest[1] * root.gridScale, rest[2]];
    }

    GradientBackground {
        anchors.fill: parent
        preset: root.gradient
    }

    Item {
        id: topBar

        y: root.safeAreaTop
        width: root.width
        height: root.topBarHeight

        IconButton {
            id: backButton

            testID: "wizardBack"
            x: Theme.space.s4
            anchors.verticalCenter: parent.verticalCenter
            variant: "surface"
            Accessible.name: I18n.t("onboarding.back")
            opacity: root.backHidden ? 0 : 1
            visible: opacity > 0
            enabled: !root.backHidden
            onPress: root.back()

            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.reducedMotion ? 0 : Theme.motion.durSlide
                }
            }

            Icon {
                anchors.centerIn: parent
                name: "chevron-left"
                size: 20
            }
        }

        ProgressBar {
            objectName: "wizardProgress"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: backButton.right
            anchors.leftMargin: Theme.space.s4
            anchors.right: parent.right
            anchors.rightMargin: Theme.space.s4 + backButton.width + Theme.space.s4
            total: root.total
            count: root.litCount
        }
    }

    Item {
        id: stage

        objectName: "wizardStage"
        y: topBar.y + topBar.height
        width: root.width
        height: root.height - y

        // The step slides in from 0.82 of the width on the side it comes from, fading in.
        ParallelAnimation {
            id: slideIn

            NumberAnimation {
                target: stage
                property: "x"
                from: root.direction * 0.82 * root.width
                to: 0
                duration: Theme.motion.durSlide
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.easeContent
            }
            NumberAnimation {
                target: stage
                property: "opacity"
                from: 0.35
                to: 1
                duration: Theme.motion.durSlide
            }
        }
    }

    Mascot {
        id: mascot

        objectName: "wizardMascot"
        visible: root.showMascot
        size: 120
        variant: root.mascotVariant
        x: root.width / 2 - width / 2 + root.mascotPlace[0]
        y: root.safeAreaTop + 36 + root.mascotPlace[1]
        scale: root.mascotPlace[2]
        Accessible.ignored: true

        Behavior on x {
            enabled: !Theme.reducedMotion
            NumberAnimation {
                duration: Theme.motion.durMascot
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.easeMascot
            }
        }
        Behavior on y {
            enabled: !Theme.reducedMotion
            NumberAnimation {
                duration: Theme.motion.durMascot
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.easeMascot
            }
        }
        Behavior on scale {
            enabled: !Theme.reducedMotion
            NumberAnimation {
                duration: Theme.motion.durMascot
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.motion.easeMascot
            }
        }
    }

    onStepIndexChanged: {
        if (Theme.reducedMotion) {
            stage.x = 0;
            stage.opacity = 1;
        } else {
            slideIn.restart();
        }
    }
}
