pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// One settings row: an optional icon (with an optional dot on its corner), the label, an optional
// value on the right, and a chevron or another icon at the end. A row without an action is inert.
PressableScale {
    id: root

    property string iconName
    property string label
    property string value
    property string rightIcon
    property bool danger: false
    property bool last: false
    property bool chevron: true
    property bool dot: false
    // Whether pressing does something (connect `press` and set it).
    property bool actionable: true

    width: parent ? parent.width : implicitWidth
    implicitHeight: content.implicitHeight + 2 * 15
    scaleTo: root.actionable ? 0.99 : 1
    enabled: root.actionable
    focusPolicy: root.actionable ? Qt.StrongFocus : Qt.NoFocus
    text: root.label
    Accessible.role: root.actionable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.value === "" ? root.label : root.label + ", " + root.value

    Rectangle {
        anchors.fill: parent
        color: root.hovered && root.actionable ? Theme.color.bgHover : "transparent"
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Theme.radius.sm
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing.borderColor
        visible: root.visualFocus
    }

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.space.s3

        Item {
            visible: root.iconName !== ""
            Layout.preferredWidth: 19
            Layout.preferredHeight: 19

            Icon {
                anchors.fill: parent
                name: root.iconName
                size: 19
                color: root.danger ? Theme.color.danger : Theme.palette.ink.s600
            }
            Rectangle {
                visible: root.dot
                width: 8
                height: 8
                radius: 4
                x: parent.width - 5
                y: -3
                color: Theme.palette.strawberry.s500
                border.width: 1.5
                border.color: Theme.color.bgSurface
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            color: root.danger ? Theme.color.danger : Theme.color.textPrimary
            font.pixelSize: 14
            font.weight: Theme.weight.medium
            elide: Text.ElideRight
        }
        Text {
            objectName: "meRowValue"
            visible: root.value !== ""
            Layout.maximumWidth: 180
            text: root.value
            textFormat: Text.PlainText
            color: Theme.color.textTertiary
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            visible: root.rightIcon !== "" || root.chevron
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: root.rightIcon !== "" ? root.rightIcon : "chevron-right"
            size: 18
            color: Theme.color.textTertiary
        }
    }
    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        height: 1
        color: Theme.palette.ink.s100
    }
}
