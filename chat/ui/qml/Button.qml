pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// The action button. `block` stretches it to its container's width (the container sets the width);
// otherwise it keeps the width of its content.
PressableScale {
    id: root

    property string label
    // "primary", "secondary", "ghost", "danger", "danger-outline" or "pixel"
    property string variant: "primary"
    // "sm", "md" or "lg"
    property string size: "lg"
    property bool block: true
    property bool busy: false
    property string iconLeft
    property string iconRight
    property string testID

    readonly property int buttonHeight: root.size === "sm" ? 36 : (root.size === "md" ? 44 : 54)
    readonly property int labelSize: root.size === "sm" ? Theme.fontSize.sm : (root.size === "md"
                                                                                 ? Theme.fontSize.base
                                                                                 : Theme.fontSize.md)
    readonly property int sidePadding: root.size === "sm" ? 14 : (root.size === "md" ? Theme.space.s5 : 26)
    readonly property int cornerRadius: {
        if (root.variant === "pixel")
            return Theme.radius.sm;
        return root.size === "sm" ? Theme.radius.sm : (root.size === "md" ? Theme.radius.md : Theme.radius.lg);
    }
    readonly property color fillColor: {
        switch (root.variant) {
        case "secondary":
        case "danger-outline":
            return Theme.color.bgSurface;
        case "ghost":
            return "transparent";
        case "danger":
            return Theme.color.danger;
        }
        return Theme.color.accent;
    }
    readonly property color textColor: {
        switch (root.variant) {
        case "secondary":
            return Theme.color.textPrimary;
        case "ghost":
            return Theme.color.textTertiary;
        case "danger":
        case "pixel":
            return Theme.palette.white;
        case "danger-outline":
            return Theme.color.danger;
        }
        return Theme.color.accentOn;
    }
    readonly property color borderColor: {
        switch (root.variant) {
        case "secondary":
            return Theme.color.borderDefault;
        case "danger-outline":
            return Theme.palette.strawberry.s100;
        case "pixel":
            return Theme.color.borderInk;
        }
        return "transparent";
    }
    readonly property real borderWidth: {
        switch (root.variant) {
        case "secondary":
        case "danger-outline":
            return 1.5;
        case "pixel":
            return 2;
        }
        return 0;
    }
    readonly property bool pixel: root.variant === "pixel"

    objectName: root.testID
    text: root.label
    scaleTo: 0.97
    // Presses are ignored while busy; `disabled` works through `enabled`.
    enabled: !root.disabled && !root.busy
    opacity: root.disabled || root.busy ? 0.45 : 1
    Layout.fillWidth: root.block
    implicitHeight: root.buttonHeight
    implicitWidth: content.implicitWidth + 2 * root.sidePadding
    Accessible.name: root.label
    Accessible.description: root.busy ? "busy" : ""

    // The application's default face, for labels that do not ask for the pixel one (an empty family
    // would resolve to a serif face).
    FontMetrics {
        id: systemFont
    }

    Item {
        anchors.fill: parent

        Shadow {
            anchors.fill: frame
            cornerRadius: frame.radius
            token: root.variant === "primary" ? Theme.shadows.accent : Theme.shadows.none
        }
        Rectangle {
            id: frame

            anchors.fill: parent
            radius: root.cornerRadius
            color: root.fillColor
            border.width: root.borderWidth
            border.color: root.borderColor
        }
        // Keyboard focus ring.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: root.cornerRadius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing.borderColor
            visible: root.visualFocus
        }
    }

    Item {
        id: content

        anchors.fill: parent
        implicitWidth: root.busy ? spinner.implicitWidth : row.implicitWidth

        Row {
            id: row

            anchors.centerIn: parent
            spacing: Theme.space.s2
            visible: !root.busy

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconLeft
                size: root.labelSize + 4
                color: root.textColor
            }
            Text {
                textFormat: Text.PlainText
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                color: root.textColor
                font.pixelSize: root.labelSize
                font.weight: Theme.weight.bold
                font.family: root.pixel ? Theme.fontFamily.pixel : systemFont.font.family
                font.letterSpacing: root.pixel ? 1 : 0
                elide: Text.ElideRight
                width: root.block ? Math.max(0, Math.min(implicitWidth, root.width - 2 * root.sidePadding)) : implicitWidth
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconRight
                size: root.labelSize + 4
                color: root.textColor
            }
        }
        Spinner {
            id: spinner

            objectName: "buttonSpinner"
            anchors.centerIn: parent
            visible: root.busy
            color: root.textColor
            size: root.labelSize + 4
        }
    }
}
