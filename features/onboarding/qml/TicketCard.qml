pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Onboarding

// The boarding ticket: blank while the form is filled in, then issued with the invite code. The
// colours change with `issuedLook`; a fresh issue animates it, a resumed ticket jumps to it.
TicketShell {
    id: root

    required property TicketStepController step
    // 0 blank .. 1 issued: drives the stripe, brand and chip colours.
    property real issuedLook: root.step.issued ? 1 : 0

    Behavior on issuedLook {
        enabled: root.animating
        SequentialAnimation {
            PauseAnimation {
                duration: 250
            }
            NumberAnimation {
                duration: 400
            }
        }
    }
    // The code characters and the date, shown once issued.
    property bool codeShown: root.step.issued
    readonly property alias mascotSlot: slot
    // A fresh issue plays the animation; a resumed ticket (and reduced motion) shows it at once.
    property bool animateIssue: false
    readonly property bool animating: root.animateIssue && !Theme.reducedMotion

    signal copyRequested

    objectName: "ticketCard"
    notchColor: Theme.palette.violet.s100
    stripe.blockWidth: root.issuedLook > 0.5 ? 12 : 14
    stripe.color: root.issuedLook > 0.5 ? Theme.palette.violet.s500 : Theme.palette.violet.s100
    stripe.altColor: root.issuedLook > 0.5 ? "transparent" : Theme.palette.violet.s200

    topContent: [
        Item {
            width: parent ? parent.width : 0
            height: 24

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.space.s2

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "KELO"
                    color: root.issuedLook > 0.5 ? Theme.palette.violet.s600 : Theme.palette.violet.s300
                    font.family: Theme.fontFamily.pixel
                    font.pixelSize: Theme.fontSize.sm
                    font.letterSpacing: 2
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("onboarding.ticketBrand")
                    color: root.issuedLook > 0.5 ? Theme.palette.violet.s600 : Theme.palette.violet.s300
                    font.pixelSize: Theme.fontSize.xxs
                    font.weight: Theme.weight.bold
                    font.letterSpacing: 2
                }
            }

            Rectangle {
                id: chip

                objectName: "ticketChip"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: chipText.implicitWidth + 16
                height: 22
                radius: 11
                color: root.issuedLook > 0.5 ? Theme.palette.honey.s100 : "transparent"
                border.width: root.issuedLook > 0.5 ? 0 : 1
                border.color: Theme.color.borderDefault

                Text {
                    id: chipText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.step.issued ? I18n.t("onboarding.ticketChipWaiting") : I18n.t("onboarding.ticketChipGhost")
                    color: root.issuedLook > 0.5 ? Theme.palette.honey.s700 : Theme.color.textTertiary
                    font.pixelSize: Theme.fontSize.xxs
                    font.weight: Theme.weight.bold
                }
            }
        },
        Item {
            width: parent ? parent.width : 0
            height: 92

            Column {
                id: selfColumn

                anchors.left: parent.left
                anchors.leftMargin: Theme.space.s4
                spacing: Theme.space.s1

                RoundedImage {
                    id: selfPicture

                    objectName: "ticketSelfAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 60
                    radius: 30
                    source: root.step.selfAvatarSource
                }
                Text {
                    objectName: "ticketSelfName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 96)
                    text: root.step.selfDisplay
                    textFormat: Text.PlainText
                    color: Theme.color.textPrimary
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                    elide: Text.ElideRight
                }
            }

            // The slot between the avatars: the mascot flies here; the island's bubbles rise once issued.
            Item {
                id: slot

                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: 70
                height: 60

                IslandBubbles {
                    anchors.centerIn: parent
                    size: 70
                    visible: root.step.issued
                    opacity: root.issuedLook
                }
            }

            Column {
                anchors.right: parent.right
                anchors.rightMargin: Theme.space.s4
                spacing: Theme.space.s1

                RoundedImage {
                    objectName: "ticketPartnerAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 60
                    radius: 30
                    source: root.step.partnerAvatarSource
                }
                Text {
                    objectName: "ticketPartnerName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 96)
                    text: root.step.partnerDisplay
                    textFormat: Text.PlainText
                    color: Theme.color.textPrimary
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                    elide: Text.ElideRight
                }
            }
        },
        Text {
            objectName: "ticketIslandName"
            width: parent ? parent.width : 0
            text: root.step.islandName
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Theme.weight.black
            elide: Text.ElideRight
        },
        Text {
            textFormat: Text.PlainText
            objectName: "ticketDate"
            width: parent ? parent.width : 0
            horizontalAlignment: Text.AlignHCenter
            text: root.codeShown ? I18n.t("onboarding.ticketEst", {
                                                  "date": root.step.dateText
                                              }) : I18n.t("onboarding.ticketEstGhost")
            color: Theme.color.textTertiary
            font.family: Theme.fontFamily.pixel
            font.pixelSize: Theme.fontSize.xxs
        }
    ]

    bodyContent: [
        Item {
            width: parent ? parent.width : 0
            height: 52

            Column {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.space.s1

                Text {
                    textFormat: Text.PlainText
                    text: root.step.issued ? I18n.t("onboarding.ticketStubIssued") : I18n.t("onboarding.ticketStubGhost")
                    color: Theme.color.textTertiary
                    font.pixelSize: Theme.fontSize.xxs
                }
                Row {
                    objectName: "ticketCode"
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.codeShown ? root.step.code : "····"

                    Repeater {
                        model: 4

                        Text {
                            id: codeChar

                            textFormat: Text.PlainText
                            required property int index
                            readonly property string shownChar: root.codeShown ? root.step.code.charAt(codeChar.index) : "·"
                            // The characters drop in one by one.
                            property real appear: root.codeShown ? 1 : 0

                            objectName: "ticketCodeChar" + codeChar.index
                            text: codeChar.shownChar
                            color: root.codeShown ? Theme.color.textPrimary : Theme.color.textPlaceholder
                            font.family: Theme.fontFamily.pixel
                            font.pixelSize: Theme.fontSize.xxl
                            opacity: root.codeShown ? codeChar.appear : 1
                            transform: Translate {
                                y: root.codeShown ? -10 * (1 - codeChar.appear) : 0
                            }

                            Behavior on appear {
                                enabled: root.animating
                                SequentialAnimation {
                                    PauseAnimation {
                                        duration: 300 + 70 * codeChar.index
                                    }
                                    NumberAnimation {
                                        duration: 280
                                        easing.type: Easing.BezierSpline
                                        easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Button {
                testID: "ticketCopy"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                block: false
                size: "sm"
                variant: root.step.issued ? "secondary" : "ghost"
                iconLeft: "copy"
                disabled: !root.step.issued
                label: root.step.copied ? I18n.t("onboarding.ticketCopied") : I18n.t("onboarding.ticketCopy")
                onPress: root.copyRequested()
            }
        }
    ]
}
