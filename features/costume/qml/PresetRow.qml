pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Costume
import Kelo.CostumeEditor

// The presets, one chip each (a small octopus and its name); the one worn now is framed violet.
// On first display the row nudges right and back to show that it scrolls.
Item {
    id: root

    required property CostumeEditorController editor

    implicitHeight: title.implicitHeight + Theme.space.s2 + row.height

    Text {
        textFormat: Text.PlainText
        id: title

        x: Theme.space.s4
        text: I18n.t("costume.presets")
        font.pixelSize: Theme.fontSize.sm
        font.weight: Font.DemiBold
        color: Theme.color.textSecondary
    }

    Flickable {
        id: row

        objectName: "presetRow"
        anchors.top: title.bottom
        anchors.topMargin: Theme.space.s2
        width: root.width
        height: 78
        contentWidth: chips.implicitWidth + 2 * Theme.space.s4
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A vertical wheel scrolls the row sideways.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x;
                row.contentX = Math.max(0, Math.min(row.contentWidth - row.width, row.contentX - delta / 2));
            }
        }

        Row {
            id: chips

            x: Theme.space.s4
            spacing: Theme.space.s2

            Repeater {
                model: root.editor.presets

                delegate: PressableScale {
                    id: chip

                    required property var modelData
                    readonly property bool current: chip.modelData.value === root.editor.value

                    objectName: "preset-" + chip.modelData.id
                    width: 72
                    height: 78
                    text: {
                        const label = I18n.t("costume.preset." + chip.modelData.id);
                        return label !== "costume.preset." + chip.modelData.id ? label : chip.modelData.id;
                    }
                    checkable: false
                    checked: chip.current
                    Accessible.checkable: true
                    Accessible.checked: chip.current
                    onPress: root.editor.applyPreset(chip.modelData.id)
                    onActiveFocusChanged: {
                        if (chip.activeFocus)
                            row.contentX = Math.max(0, Math.min(row.contentWidth - row.width, chip.x));
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radius.md
                        color: chip.current ? Theme.color.accentSoft : (chip.hovered ? Theme.color.bgHover
                                                                                     : Theme.color.bgSurface)
                        border.width: chip.current || chip.visualFocus ? 2 : 1
                        border.color: chip.visualFocus ? Theme.focusRing.borderColor
                                                       : (chip.current ? Theme.color.accent : Theme.color.borderSubtle)
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 2

                        OctoAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 30
                            value: chip.modelData.value
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: 66
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: chip.text
                            font.pixelSize: Theme.fontSize.xxs
                            color: chip.current ? Theme.color.accentText : Theme.color.textSecondary
                        }
                    }
                }
            }
        }

        SequentialAnimation {
            id: nudge

            PauseAnimation {
                duration: 600
            }
            NumberAnimation {
                target: row
                property: "contentX"
                to: 24
                duration: 250
                easing.type: Easing.OutCubic
            }
            PauseAnimation {
                duration: 250
            }
            NumberAnimation {
                target: row
                property: "contentX"
                to: 0
                duration: 250
                easing.type: Easing.OutCubic
            }
        }
        Component.onCompleted: {
            if (!Theme.reducedMotion && row.contentWidth > row.width)
                nudge.start();
        }
        onMovementStarted: nudge.stop()
    }

    EdgeFade {
        row: row
    }
}
