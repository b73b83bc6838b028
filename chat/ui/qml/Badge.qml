pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A small label chip.
Item {
    id: root

    property string label
    // "berry", "coffee", "honey", "green", "ink" or "gray"
    property string color: "berry"
    // "soft", "solid", "outline" or "pixel"
    property string variant: "soft"
    property bool small: false
    property bool dot: false
    property string iconLeft

    // [soft background, text on soft, solid]
    readonly property list<color> colorSet: {
        const p = Theme.palette;
        switch (root.color) {
        case "coffee":
            return [p.coffee.s50, p.coffee.s700, p.coffee.s500];
        case "honey":
            return [p.honey.s50, p.honey.s700, p.honey.s600];
        case "green":
            return [p.green.s50, p.green.s600, p.green.s500];
        case "ink":
            return [p.ink.s100, p.ink.s900, p.ink.s900];
        case "gray":
            return [p.ink.s100, p.ink.s500, p.ink.s400];
        }
        return [p.violet.s50, p.violet.s600, p.violet.s500];
    }
    readonly property bool solidFill: root.variant === "solid" || root.variant === "pixel"
    readonly property color textColor: {
        if (root.solidFill)
            return root.color === "honey" ? Theme.color.textPrimary : Theme.palette.white;
        return root.colorSet[1];
    }

    implicitHeight: root.small ? 18 : 22
    implicitWidth: row.implicitWidth + 2 * (root.small ? 6 : Theme.space.s2)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label

    // The application's default face, for labels that do not ask for the pixel one (an empty family
    // would resolve to a serif face).
    FontMetrics {
        id: systemFont
    }

    Rectangle {
        anchors.fill: parent
        radius: root.variant === "pixel" ? Theme.radius.xs : Math.min(Theme.radius.pill, height / 2)
        color: root.variant === "outline" ? "transparent" : (root.solidFill ? root.colorSet[2] : root.colorSet[0])
        border.width: root.variant === "outline" ? 1.5 : 0
        border.color: root.colorSet[1]
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: Theme.space.s1

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.dot
            width: 6
            height: 6
            radius: 3
            color: root.textColor
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconLeft
            size: root.small ? 11 : 13
            color: root.textColor
        }
        Text {
            textFormat: Text.PlainText
            objectName: "badgeLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: root.textColor
            font.pixelSize: root.small ? Theme.fontSize.xxs : Theme.fontSize.xs
            font.weight: Theme.weight.bold
            font.family: root.variant === "pixel" ? Theme.fontFamily.pixel : systemFont.font.family
            font.letterSpacing: root.variant === "pixel" ? 0.5 : 0
        }
    }
}
