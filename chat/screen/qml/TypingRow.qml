pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// Rova is typing: the agent's avatar beside a small bubble of three bouncing dots.
Item {
    id: root

    property url avatarSource
    property string agentName
    readonly property bool still: ReducedMotionController.reducedMotion

    objectName: "typingRow"
    implicitHeight: bubble.height + Theme.space.s2
    Accessible.role: Accessible.ListItem
    Accessible.name: I18n.t("chat.typing")

    Avatar {
        id: avatar

        x: Theme.space.s4
        anchors.bottom: bubble.bottom
        size: 30
        source: root.avatarSource
        name: root.agentName
    }
    CornerBubble {
        id: bubble

        anchors.left: avatar.right
        anchors.leftMargin: Theme.space.s2
        width: 64
        height: 36
        radius: 20
        bottomLeft: 6
        fill: Theme.palette.violet.s50
        border: Theme.palette.violet.s100

        Row {
            anchors.centerIn: parent
            spacing: 5

            Repeater {
                model: 3

                Rectangle {
                    id: typingDot

                    required property int index
                    property real lift: 0

                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.palette.violet.s400
                    y: -typingDot.lift
                    opacity: root.still ? [1, 0.75, 0.5][typingDot.index] : 0.4 + 0.6 * typingDot.lift / 4

                    SequentialAnimation {
                        running: !root.still && root.visible
                        loops: Animation.Infinite

                        PauseAnimation {
                            duration: typingDot.index * 180
                        }
                        NumberAnimation {
                            target: typingDot
                            property: "lift"
                            from: 0
                            to: 4
                            duration: 600
                            easing.type: Easing.InOutQuad
                        }
                        NumberAnimation {
                            target: typingDot
                            property: "lift"
                            from: 4
                            to: 0
                            duration: 600
                            easing.type: Easing.InOutQuad
                        }
                        PauseAnimation {
                            duration: (2 - typingDot.index) * 180
                        }
                    }
                }
            }
        }
    }
}
