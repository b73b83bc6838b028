pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Onboarding

// Join an island with the invite code its inviter sent: typed, pasted, or carried by a link.
FocusScope {
    id: root

    required property var params

    readonly property JoinController join: controller

    objectName: "joinScreen"
    focus: true

    JoinController {
        id: controller

        services: OnboardingServices
        params: root.params
        onFocusRequested: cells.forceActiveFocus()
    }

    Keys.onEscapePressed: controller.back()
    Keys.onReturnPressed: controller.submit()
    Keys.onEnterPressed: controller.submit()

    GradientBackground {
        anchors.fill: parent
        preset: "violet-top"
    }

    IconButton {
        testID: "joinBack"
        x: Theme.space.s4
        y: Theme.space.s4
        variant: "surface"
        Accessible.name: I18n.t("onboarding.back")
        onPress: controller.back()

        Icon {
            anchors.centerIn: parent
            name: "chevron-left"
            size: 20
        }
    }

    Column {
        id: column

        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.space.s16
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        spacing: Theme.space.s3

        // The mascot with its speech bubble.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96 + bubble.width
            height: 96

            Mascot {
                id: mascot

                size: 96
                variant: "pink"
            }
            Rectangle {
                id: bubble

                anchors.left: mascot.right
                y: 8
                width: bubbleText.implicitWidth + 2 * Theme.space.s3
                height: bubbleText.implicitHeight + 2 * Theme.space.s2
                radius: Theme.radius.lg
                color: Theme.color.bgSurface
                border.width: 1
                border.color: Theme.color.borderSubtle

                Text {
                    id: bubbleText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: I18n.t("onboarding.joinBubble")
                    color: Theme.color.accentText
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "joinTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("onboarding.joinTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xxl
            font.weight: Theme.weight.black
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("onboarding.joinSubtitle")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.base
            wrapMode: Text.Wrap
        }
        Item {
            width: 1
            height: Theme.space.s2
        }

        CellsInput {
            id: cells

            objectName: "joinCode"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, implicitWidth)
            variant: "code"
            length: 4
            value: controller.code
            // The prompt is a sentence, not one character per cell: it is the field's accessible
            // name, and the empty cells stay blank.
            accessibleName: I18n.t("onboarding.joinPlaceholder")
            invalid: controller.phase === "error"
            editable: controller.phase !== "joining" && !controller.atLimit
            // A pasted message or link gives the code found in it, never its first four characters.
            normalize: text => InviteShare.codeFromInput(text, controller.code)
            onChangeText: text => controller.edit(text)
        }

        // Exactly one line under the cells.
        Text {
            objectName: "joinNote"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: controller.noteText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSize.sm
            font.weight: controller.noteKind === "hint" ? Theme.weight.regular : Theme.weight.bold
            color: {
                switch (controller.noteKind) {
                case "limit":
                    return Theme.palette.honey.s700;
                case "error":
                    return Theme.color.danger;
                case "pasted":
                    return Theme.color.accent;
                }
                return Theme.color.textSecondary;
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: controller.noteText
        }

        // Who sent the invitation (a link from outside waits here for the person's press).
        Rectangle {
            objectName: "joinPreview"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: controller.inviterName !== ""
            width: previewRow.implicitWidth + 2 * Theme.space.s4
            height: 52
            radius: Theme.radius.pill
            color: Theme.color.bgSurface
            border.width: 1
            border.color: Theme.color.accentSoft2

            Row {
                id: previewRow

                anchors.centerIn: parent
                spacing: Theme.space.s2

                RoundedImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    visible: controller.inviterAvatarSource !== ""
                    source: controller.inviterAvatarSource
                }
                Text {
                    objectName: "joinPreviewName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("onboarding.joinPreviewFrom", {
                                     "name": controller.inviterName
                                 })
                    textFormat: Text.PlainText
                    color: Theme.color.textPrimary
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                    elide: Text.ElideRight
                }
            }
        }
    }

    Button {
        testID: "joinSubmit"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space.s8
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        label: I18n.t("onboarding.joinSubmit")
        busy: controller.phase === "joining"
        disabled: !controller.canJoin
        onPress: controller.submit()
    }

    Component.onCompleted: controller.start()
}
