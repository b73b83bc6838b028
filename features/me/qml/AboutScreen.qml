pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Me

// About Kelo: the version, the update check, and the legal pages.
Screen {
    id: root

    required property var params

    objectName: "aboutScreen"

    MeController {
        id: controller

        services: MeServices
    }

    MeSubpageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        title: I18n.t("me.about")
    }

    Column {
        anchors.top: header.bottom
        anchors.topMargin: Theme.space.s4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.space.s4
        anchors.rightMargin: Theme.space.s4
        spacing: Theme.space.s3

        MeCard {
            width: parent.width

            MeRow {
                objectName: "aboutVersion"
                label: I18n.t("me.versionLabel")
                value: controller.versionLabel
                chevron: false
                actionable: false
                last: !controller.canCheckForUpdates
            }
            MeRow {
                objectName: "aboutCheckUpdates"
                visible: controller.canCheckForUpdates
                iconName: "refresh"
                label: I18n.t("me.checkUpdates")
                last: true
                onPress: controller.checkForUpdates()
            }
        }
        Text {
            textFormat: Text.PlainText
            leftPadding: Theme.space.s2
            topPadding: Theme.space.s2
            text: I18n.t("me.legalSection")
            color: Theme.color.textTertiary
            font.pixelSize: Theme.fontSize.xs
            font.weight: Theme.weight.bold
        }
        MeCard {
            width: parent.width

            MeRow {
                objectName: "aboutTerms"
                label: I18n.t("me.terms")
                onPress: LegalLinks.openLegalUrl("terms")
            }
            MeRow {
                objectName: "aboutPrivacy"
                label: I18n.t("me.privacy")
                last: true
                onPress: LegalLinks.openLegalUrl("privacy")
            }
        }
    }
}
