pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A rounded content panel. Children are laid out inside `padding`.
Item {
    id: root

    // "soft", "flat" or "accent"
    property string variant: "soft"
    property real padding: 16
    default property alias content: body.data

    implicitWidth: body.childrenRect.width + 2 * root.padding
    implicitHeight: body.childrenRect.height + 2 * root.padding

    Shadow {
        anchors.fill: frame
        cornerRadius: frame.radius
        token: root.variant === "soft" ? Theme.shadows.sm : Theme.shadows.none
    }
    Rectangle {
        id: frame

        anchors.fill: parent
        radius: Theme.radius.card
        color: root.variant === "accent" ? Theme.color.accentSoft : Theme.color.bgSurface
        border.width: 1
        border.color: {
            switch (root.variant) {
            case "flat":
                return Theme.color.borderDefault;
            case "accent":
                return Theme.color.accentSoft2;
            }
            return Theme.color.borderSubtle;
        }
    }
    Item {
        id: body

        anchors.fill: parent
        anchors.margins: root.padding
    }
}
