pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A round or rounded-square button holding one icon (its child). Give it an accessible name.
PressableScale {
    id: root

    property real size: 40
    // "ghost", "soft", "solid" or "surface"
    property string variant: "ghost"
    // "circle" or "rounded"
    property string shape: "circle"
    property string testID
    default property alias content: holder.data

    objectName: root.testID
    scaleTo: 0.9
    opacity: root.disabled ? 0.4 : 1
    implicitWidth: root.size
    implicitHeight: root.size

    Item {
        anchors.fill: parent

        Shadow {
            anchors.fill: frame
            cornerRadius: frame.radius
            token: root.variant === "solid" ? Theme.shadows.accent : (root.variant === "surface" ? Theme.shadows.xs
                                                                                                : Theme.shadows.none)
        }
        Rectangle {
            id: frame

            anchors.fill: parent
            radius: root.shape === "rounded" ? Theme.radius.md : root.size / 2
            color: {
                switch (root.variant) {
                case "soft":
                    return Theme.color.accentSoft;
                case "solid":
                    return Theme.color.accent;
                case "surface":
                    return Theme.color.bgSurface;
                }
                return root.hovered ? Theme.color.bgHover : "transparent";
            }
            border.width: root.variant === "surface" ? 1.5 : 0
            border.color: Theme.color.borderDefault
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: frame.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing.borderColor
            visible: root.visualFocus
        }
    }

    Item {
        id: holder

        anchors.fill: parent
        // The icon sits in the middle.
        onChildrenChanged: {
            for (let i = 0; i < holder.children.length; ++i) {
                const child = holder.children[i];
                child.anchors.centerIn = holder;
            }
        }
    }
}
