pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Me

// The Me tab: the shells balance and the settings menu (account and security, contact, about,
// sign-out).
Screen {
    id: root

    required property var params

    objectName: "meScreen"

    MeController {
        id: controller

        services: MeServices
    }

    // While the tab shows, the balance is kept fresh: on showing, and whenever the program becomes
    // active again.
    Component.onCompleted: {
        if (root.visible)
            controller.refreshWallet();
    }
    onVisibleChanged: {
        if (root.visible)
            controller.refreshWallet();
    }

    Connections {
        target: Qt.application

        function onStateChanged() {
            // qmllint disable
            const active = Qt.application.state === Qt.ApplicationActive;
            // qmllint enable
            if (root.visible && active)
                controller.refreshWallet();
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.space.s5
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: column

            // A readable column, centred in a wide window.
            width: Math.min(scroller.width - 2 * Theme.space.s5, 640)
            x: (scroller.width - column.width) / 2
            y: Theme.space.s5
            spacing: Theme.space.s4

            Text {
                textFormat: Text.PlainText
                objectName: "meTitle"
                text: I18n.t("me.title")
                color: Theme.color.textPrimary
                font.pixelSize: 24
                font.weight: Theme.weight.black
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Item {
                id: shellsCard

                objectName: "meShellsCard"
                width: column.width
                height: 112
                Accessible.role: Accessible.StaticText
                Accessible.name: I18n.t("me.myShells") + ", " + balance.text

                Shadow {
                    anchors.fill: gradientFrame
                    cornerRadius: gradientFrame.radius
                    token: Theme.shadows.accent
                }
                Rectangle {
                    id: gradientFrame

                    anchors.fill: parent
                    radius: Theme.radius.xl
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: Theme.palette.violet.s500
                        }
                        GradientStop {
                            position: 1
                            color: Theme.palette.violet.s600
                        }
                    }
                }
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.space.s5
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.space.s1

                    Text {
                        textFormat: Text.PlainText
                        text: I18n.t("me.myShells")
                        color: Theme.palette.white
                        opacity: 0.85
                        font.pixelSize: Theme.fontSize.sm
                        font.weight: Theme.weight.bold
                    }
                    Row {
                        spacing: Theme.space.s2

                        ShellIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 26
                            stroke: Theme.palette.white
                            fill: "transparent"
                            ribs: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            id: balance

                            objectName: "meBalance"
                            text: controller.balanceText
                            color: Theme.palette.white
                            font.pixelSize: 38
                            font.weight: Theme.weight.black
                        }
                    }
                }
            }

            MeCard {
                width: column.width

                MeRow {
                    objectName: "meAccountSecurity"
                    iconName: "shield"
                    label: I18n.t("me.accountSecurity")
                    last: true
                    onPress: Router.push("/settings/account-security")
                }
            }

            MeCard {
                width: column.width

                MeRow {
                    objectName: "meContact"
                    iconName: "mail-card"
                    label: I18n.t("me.contactUs")
                    onPress: controller.contactUs()
                }
                MeRow {
                    objectName: "meAbout"
                    iconName: "info"
                    label: I18n.t("me.about")
                    last: true
                    onPress: Router.push("/settings/about")
                }
            }

            MeCard {
                width: column.width

                MeRow {
                    objectName: "meSignOut"
                    iconName: "lock"
                    label: I18n.t("me.signOut")
                    last: true
                    onPress: controller.requestSignOut()
                }
            }
        }
    }
}
