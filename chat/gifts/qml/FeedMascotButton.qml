pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Shells

// Stands in for the composer's attachment toggle while the octopus eats ("eat") and cheers
// ("burst"): it pops in, chews, jumps once and sends up three hearts.
Item {
    id: root

    property string avatar
    readonly property string phase: GiftStore.feedPhase
    readonly property bool shown: root.phase === "eat" || root.phase === "burst"

    objectName: "feedMascotButton"
    width: 40
    height: 40
    visible: root.shown
    Accessible.role: Accessible.Graphic
    Accessible.name: I18n.t("chat.aiName")

    // The composer creates this item when the eating starts: it pops in then, too.
    Component.onCompleted: root.enter()
    onPhaseChanged: root.enter()

    function enter() {
        if (root.phase === "eat") {
            octopus.popScale = Theme.reducedMotion ? 1 : 0.5;
            pop.restart();
        } else if (root.phase === "burst") {
            jump.restart();
            hearts.model = 0;
            hearts.model = 3;
        }
    }

    FeedOctopus {
        id: octopus

        property real popScale: 1
        property real chewY: 1
        property real chewX: 1
        property real lift: 0

        objectName: "feedOctopus"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -octopus.lift
        size: 38
        avatar: root.avatar
        transform: Scale {
            origin.x: octopus.width / 2
            origin.y: octopus.height
            xScale: octopus.popScale * octopus.chewX
            yScale: octopus.popScale * octopus.chewY
        }
    }

    SpringAnimation {
        id: pop

        target: octopus
        property: "popScale"
        to: 1
        spring: 4
        damping: 0.25
    }

    SequentialAnimation {
        running: root.shown && !Theme.reducedMotion
        loops: Animation.Infinite

        ParallelAnimation {
            NumberAnimation {
                target: octopus
                property: "chewY"
                to: 0.88
                duration: 250
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                target: octopus
                property: "chewX"
                to: 1.08
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }
        ParallelAnimation {
            NumberAnimation {
                target: octopus
                property: "chewY"
                to: 1
                duration: 250
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                target: octopus
                property: "chewX"
                to: 1
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }
    }

    SequentialAnimation {
        id: jump

        NumberAnimation {
            target: octopus
            property: "lift"
            from: 2
            to: 8
            duration: Theme.reducedMotion ? 0 : 180
            easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: octopus
            property: "lift"
            to: 0
            duration: Theme.reducedMotion ? 0 : 240
            easing.type: Easing.OutBounce
        }
    }

    Repeater {
        id: hearts

        model: 0

        Text {
            id: heart

            required property int index
            readonly property var spec: [{
                    "x": -10,
                    "color": "#FF3D6A",
                    "delay": 0
                }, {
                    "x": 4,
                    "color": "#FF7A9C",
                    "delay": 180
                }, {
                    "x": -2,
                    "color": "#FF3D6A",
                    "delay": 360
                }][heart.index]
            property real rise: 0

            objectName: "feedHeart_" + heart.index
            x: root.width / 2 + heart.spec.x
            y: -heart.rise
            text: "♥"
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: heart.spec.color
            opacity: heart.rise <= 0 ? 0 : heart.rise < 6 ? heart.rise / 6 : 1 - (heart.rise - 6) / 24

            SequentialAnimation {
                running: true

                PauseAnimation {
                    duration: Theme.reducedMotion ? 0 : heart.spec.delay
                }
                NumberAnimation {
                    target: heart
                    property: "rise"
                    from: 0
                    to: 30
                    duration: Theme.reducedMotion ? 0 : Math.max(200, 1000 - heart.spec.delay)
                    easing.type: Easing.OutQuad
                }
            }
        }
    }
}
