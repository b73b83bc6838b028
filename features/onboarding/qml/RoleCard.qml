pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// One choice of the role screen: a large pressable card with a picture, a title and a line.
PressableScale {
    id: root

    property string title
    property string description
    // The accent card (invite) or a surface card (join).
    property bool accent: false
    property bool inert: false
    default property alias picture: pictureHolder.data

    text: root.title
    Accessible.description: root.description
    scaleTo: 0.98
    implicitHeight: 104
    opacity: root.inert ? 0.45 : 1

    Behavior on opacity {
        enabled: !Theme.reducedMotion
        NumberAnimation {
            duration: Theme.motion.durBase
        }
    }

    Shadow {
        anchors.fill: frame
        cornerRadius: frame.radius
        token: root.accent ? Theme.shadows.accent : Theme.shadows.xs
    }
    Rectangle {
        id: frame

        anchors.fill: parent
        radius: Theme.radius.xl
        color: root.accent ? Theme.color.accent : Theme.color.bgSurface
        border.width: root.accent ? 0 : 1.5
        border.color: Theme.color.borderSubtle
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: Theme.radius.xl + 3
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing.borderColor
        visible: root.visualFocus
    }

    Item {
        id: pictureHolder

        x: Theme.space.s5
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 56
    }

    Column {
        anchors.left: pictureHolder.right
        anchors.leftMargin: Theme.space.s4
        anchors.right: parent.right
        anchors.rightMargin: Theme.space.s5
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.space.s1

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.title
            color: root.accent ? Theme.color.textOnAccent : Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xl
            font.weight: Theme.weight.black
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.description
            color: root.accent ? Theme.color.textOnAccent : Theme.color.textSecondary
            opacity: root.accent ? 0.85 : 1
            font.pixelSize: Theme.fontSize.sm
            wrapMode: Text.Wrap
        }
    }
}
