pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Onboarding

// Create an island or join one. At the island limit both choices are inert and a banner says why.
FocusScope {
    id: root

    required property var params

    readonly property bool atLimit: OnboardingServices.atLimit
    readonly property bool showBack: root.params && root.params.back !== undefined && OnboardingServices.canGoBack()

    objectName: "roleScreen"
    focus: true

    Keys.onEscapePressed: event => {
        if (root.showBack) {
            OnboardingServices.leave();
            event.accepted = true;
        }
    }

    GradientBackground {
        anchors.fill: parent
        preset: "violet-soft"
    }

    IconButton {
        testID: "roleBack"
        x: Theme.space.s4
        y: Theme.space.s4
        visible: root.showBack
        variant: "surface"
        Accessible.name: I18n.t("onboarding.back")
        onPress: OnboardingServices.leave()

        Icon {
            anchors.centerIn: parent
            name: "chevron-left"
            size: 20
        }
    }

    Column {
        id: column

        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(Theme.space.s16, (root.height - column.implicitHeight) / 2 - Theme.space.s8)
        width: Math.min(400, root.width - 2 * Theme.space.s6)
        spacing: Theme.space.s4

        Text {
            textFormat: Text.PlainText
            objectName: "roleTitle"
            width: parent.width
            text: I18n.t("onboarding.roleTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xxxl
            font.weight: Theme.weight.black
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: I18n.t("onboarding.roleSubtitle")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.base
            wrapMode: Text.Wrap
        }
        Item {
            width: 1
            height: Theme.space.s2
        }

        RoleCard {
            objectName: "roleInvite"
            width: parent.width
            accent: true
            inert: root.atLimit
            title: I18n.t("onboarding.roleInviterTitle")
            description: I18n.t("onboarding.roleInviterDesc")
            focus: !root.atLimit
            onPress: OnboardingServices.chooseRole("inviter")

            Mascot {
                anchors.centerIn: parent
                size: 56
                variant: "pink"
            }
        }

        RoleCard {
            objectName: "roleJoin"
            width: parent.width
            inert: root.atLimit
            title: I18n.t("onboarding.roleInviteeTitle")
            description: I18n.t("onboarding.roleInviteeDesc")
            onPress: OnboardingServices.chooseRole("joiner")

            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.lg
                color: Theme.color.accentSoft

                Icon {
                    anchors.centerIn: parent
                    name: "mail-card"
                    size: 30
                    color: Theme.color.accent
                }
            }
        }

        Item {
            width: 1
            height: Theme.space.s2
        }

        // The footer, or the limit banner.
        Rectangle {
            objectName: root.atLimit ? "roleLimitBanner" : "roleFooter"
            width: parent.width
            height: footerRow.implicitHeight + (root.atLimit ? 2 * Theme.space.s3 : 0)
            radius: Theme.radius.lg
            color: root.atLimit ? Theme.palette.honey.s50 : "transparent"
            border.width: root.atLimit ? 1 : 0
            border.color: Theme.palette.honey.s300

            Row {
                id: footerRow

                x: root.atLimit ? Theme.space.s4 : 0
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 2 * x
                spacing: Theme.space.s2

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "info"
                    size: 16
                    color: root.atLimit ? Theme.palette.honey.s700 : Theme.color.textTertiary
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 16 - Theme.space.s2
                    text: root.atLimit ? I18n.t("onboarding.roleLimitReached") : I18n.t("onboarding.roleFooter")
                    color: root.atLimit ? Theme.palette.honey.s700 : Theme.color.textTertiary
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: root.atLimit ? Theme.weight.bold : Theme.weight.regular
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Component.onCompleted: OnboardingServices.roleShown()
}
