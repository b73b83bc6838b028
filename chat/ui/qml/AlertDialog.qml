pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelo.I18n
import Kelo.Ui

// The single alert-dialog host, mounted once above every screen. It shows the alert store's request
// over a dimmed window; only a button closes it. Tab moves between the buttons, Enter or Space
// presses the focused one and Escape presses the "cancel" button (or the only button).
Popup {
    id: root

    // The text of a button without one.
    property string okText: I18n.t("common.ok")

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    visible: AlertDialogStore.shown
    enter: null
    exit: null

    // The button Escape presses: the "cancel" one, else the only one; -1 for none.
    readonly property int escapeIndex: {
        const buttons = AlertDialogStore.buttons;
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].style === "cancel")
                return i;
        }
        return buttons.length === 1 ? 0 : -1;
    }

    onOpened: buttonRow.focusPrimary()
    // A replacing request gets its own focus.
    readonly property var shownButtons: AlertDialogStore.buttons
    onShownButtonsChanged: refocus.restart()

    // After the buttons of the new request exist.
    Timer {
        id: refocus

        interval: 0
        onTriggered: buttonRow.focusPrimary()
    }

    background: Rectangle {
        objectName: "alertMask"
        color: Qt.rgba(17 / 255, 17 / 255, 26 / 255, 0.38)
    }

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: {
            if (root.escapeIndex >= 0)
                AlertDialogStore.press(root.escapeIndex);
        }

        Item {
            id: card

            objectName: "alertCard"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: AlertDialogStore.headline
            anchors.centerIn: parent
            width: Math.min(340, parent.width - 2 * Theme.space.s6)
            height: column.implicitHeight + 2 * Theme.space.s5

            Shadow {
                anchors.fill: cardFrame
                cornerRadius: cardFrame.radius
                token: Theme.shadows.xs
            }
            Rectangle {
                id: cardFrame

                anchors.fill: parent
                radius: Theme.radius.lg
                color: Theme.color.bgSurface
            }

            ColumnLayout {
                id: column

                anchors.fill: parent
                anchors.margins: Theme.space.s5
                spacing: Theme.space.s2

                Text {
                    textFormat: Text.PlainText
                    objectName: "alertHeadline"
                    Layout.fillWidth: true
                    text: AlertDialogStore.headline
                    visible: text.length > 0
                    color: Theme.color.textPrimary
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Theme.weight.bold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "alertBody"
                    Layout.fillWidth: true
                    text: AlertDialogStore.body
                    visible: text.length > 0
                    color: Theme.color.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                    lineHeight: Theme.leading.normal
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    id: buttonRow

                    // The "cancel" button takes the focus, so Enter never confirms a destructive
                    // action by accident; without one, the last button does.
                    function focusPrimary() {
                        let target = repeater.count - 1;
                        for (let i = 0; i < repeater.count; ++i) {
                            const item = repeater.itemAt(i);
                            if (item && item.buttonStyle === "cancel") {
                                target = i;
                                break;
                            }
                        }
                        const chosen = repeater.itemAt(target);
                        if (chosen)
                            chosen.forceActiveFocus(Qt.TabFocusReason);
                    }

                    Layout.fillWidth: true
                    Layout.topMargin: Theme.space.s3
                    spacing: Theme.space.s2

                    Repeater {
                        id: repeater

                        model: AlertDialogStore.buttons

                        AlertButton {
                            required property int index
                            required property var modelData

                            objectName: "alertButton" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            buttonText: modelData.text !== "" ? modelData.text : root.okText
                            buttonStyle: modelData.style
                            onPress: AlertDialogStore.press(index)
                        }
                    }
                }
            }
        }
    }

    component AlertButton: PressableScale {
        id: button

        property string buttonText
        property string buttonStyle

        text: button.buttonText
        implicitHeight: 40
        Accessible.name: button.buttonText

        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.md
            color: button.buttonStyle === "cancel" ? Theme.color.bgSurface : (button.buttonStyle === "destructive"
                                                                              ? Theme.color.danger
                                                                              : Theme.color.accent)
            border.width: button.buttonStyle === "cancel" ? 1 : 0
            border.color: Theme.color.borderDefault
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: Theme.radius.md + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing.borderColor
            visible: button.visualFocus
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * Theme.space.s2)
            text: button.buttonText
            elide: Text.ElideRight
            color: button.buttonStyle === "cancel" ? Theme.color.textPrimary : Theme.palette.white
            font.pixelSize: Theme.fontSize.base
            font.weight: Theme.weight.bold
        }
    }
}
