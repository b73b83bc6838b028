pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Me

// Account & security: the account number (pressing copies it) and account deletion.
Screen {
    id: root

    required property var params

    objectName: "accountSecurityScreen"

    MeController {
        id: controller

        services: MeServices
    }

    MeSubpageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        title: I18n.t("me.accountSecurity")
    }

    Column {
        anchors.top: header.bottom
        anchors.topMargin: Theme.space.s4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.space.s4
        anchors.rightMargin: Theme.space.s4
        spacing: Theme.space.s4

        MeCard {
            width: parent.width

            MeRow {
                objectName: "meAccountNumber"
                label: I18n.t("me.currentAccount")
                value: MeServices.accountNumber
                chevron: false
                rightIcon: "copy"
                last: true
                onPress: controller.copyAccountNumber()
                Keys.onPressed: event => {
                    if (event.matches(StandardKey.Copy)) {
                        controller.copyAccountNumber();
                        event.accepted = true;
                    }
                }
            }
        }
        MeCard {
            width: parent.width

            MeRow {
                objectName: "meDeleteAccount"
                iconName: "alert-triangle"
                label: I18n.t("me.deleteAccount")
                danger: true
                last: true
                enabled: !controller.working
                onPress: controller.requestDeleteAccount()
            }
        }
    }
}
