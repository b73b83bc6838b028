pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Onboarding

// After joining: the avatar the inviter chose for you, the name they gave you (yours to change),
// and the way into the island.
FocusScope {
    id: root

    required property var params

    readonly property ClaimController claim: controller

    objectName: "claimScreen"
    focus: true

    ClaimController {
        id: controller

        services: OnboardingServices
        params: root.params
    }

    Keys.onReturnPressed: controller.enter()
    Keys.onEnterPressed: controller.enter()

    GradientBackground {
        anchors.fill: parent
        preset: "violet-top"
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.space.s16
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        spacing: Theme.space.s4

        Rectangle {
            objectName: "claimPill"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, pillText.implicitWidth + 2 * Theme.space.s4)
            height: 32
            radius: Theme.radius.pill
            color: Theme.color.accentSoft

            Text {
                id: pillText

                objectName: "claimPillText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * Theme.space.s3)
                text: controller.pillText
                textFormat: Text.PlainText
                color: Theme.color.accentText
                font.pixelSize: Theme.fontSize.sm
                font.weight: Theme.weight.bold
                elide: Text.ElideRight
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "claimTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("onboarding.claimTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xxl
            font.weight: Theme.weight.black
            wrapMode: Text.Wrap
        }

        // The assigned avatar, or a lock when the key has no picture.
        Rectangle {
            objectName: "claimAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 74
            height: 74
            radius: Theme.radius.xl
            color: Theme.color.bgSurface
            border.width: 2
            border.color: Theme.color.accent

            RoundedImage {
                anchors.fill: parent
                anchors.margins: 4
                radius: Theme.radius.lg
                visible: controller.avatarSource !== ""
                source: controller.avatarSource
            }
            Icon {
                anchors.centerIn: parent
                visible: controller.avatarSource === ""
                name: "lock"
                size: 30
                color: Theme.color.textTertiary
            }
            Text {
                textFormat: Text.PlainText
                visible: controller.avatarSource === ""
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: -4
                text: "🔒"
                font.pixelSize: Theme.fontSize.sm
            }
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("onboarding.claimAutoHint")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.sm
            wrapMode: Text.Wrap
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: I18n.t("onboarding.claimNameLabel")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.xs
            font.weight: Theme.weight.bold
            wrapMode: Text.Wrap
        }

        Item {
            width: parent.width
            height: nameField.height + counter.implicitHeight + Theme.space.s1

            Input {
                id: nameField

                objectName: "claimNameField"
                width: parent.width
                text: controller.nickname
                placeholderText: I18n.t("onboarding.nicknamePlaceholder")
                focus: true
                Accessible.name: I18n.t("onboarding.claimNameLabel")
                onTextEdited: {
                    controller.nickname = nameField.text;
                    if (nameField.text !== controller.nickname)
                        nameField.text = controller.nickname;
                }
            }
            Text {
                id: counter

                textFormat: Text.PlainText
                objectName: "claimNameCounter"
                anchors.right: parent.right
                anchors.top: nameField.bottom
                anchors.topMargin: Theme.space.s1
                text: controller.nickname.length + "/8"
                color: Theme.color.textTertiary
                font.pixelSize: Theme.fontSize.xxs
            }
        }
    }

    Button {
        testID: "claimEnter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space.s8
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        label: I18n.t("onboarding.claimEnter")
        busy: controller.entering
        disabled: !controller.canEnter
        onPress: controller.enter()
    }

    Component.onCompleted: controller.start()
}
