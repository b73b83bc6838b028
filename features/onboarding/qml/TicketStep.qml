pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Onboarding

// The boarding ticket step: the ticket on top; under it the form (both names, the avatar pair and
// which half is you, "Issue ticket") until the ticket is issued, then the ways to send it on.
FocusScope {
    id: root

    required property InviteWizardController wizard
    readonly property TicketStepController step: controller

    // Where the wizard's mascot should sit: between the ticket's avatars, at a third of its size.
    signal mascotSlot(var target)

    function reportMascotSlot() {
        const slot = ticket.mascotSlot;
        const scene = slot.mapToItem(null, slot.width / 2, slot.height / 2);
        const window = root.Window.window;
        if (!window)
            return;
        root.mascotSlot({
            "x": scene.x - window.width / 2,
            "y": scene.y - 36 - 60,
            "scale": 1 / 3
        });
    }

    // Scrolls the form so the open claim panel shows whole (a pair picked low in the list or in a
    // short window would open its halves out of sight).
    function revealClaim() {
        const bottom = picker.y + picker.selectedPanelBottom + Theme.space.s3;
        if (picker.selectedPanelBottom <= 0 || bottom <= form.contentY + form.height)
            return;
        reveal.to = bottom - form.height;
        reveal.restart();
    }

    objectName: "ticketStep"

    TicketStepController {
        id: controller

        wizard: root.wizard
        onScrollToTop: form.contentY = 0
        onIssuedFresh: {
            ticket.animateIssue = true;
            root.wizard.issueVisual("morph");
        }
        onIssuedInstantly: ticket.animateIssue = false
        onResetToBlank: ticket.animateIssue = false
        onAvatarsPop: {
            if (!Theme.reducedMotion)
                pop.restart();
        }
    }

    Keys.onReturnPressed: event => {
        if (controller.canIssue) {
            controller.issue();
            event.accepted = true;
        }
    }

    TicketCard {
        id: ticket

        step: controller
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.space.s3
        width: Math.min(380, root.width - 2 * Theme.space.s6)
        z: 2
        onCopyRequested: controller.copy()
        // Qt.callLater is a method of the Qt object, which qmllint cannot tell.
        // qmllint disable
        onXChanged: Qt.callLater(root.reportMascotSlot)
        onYChanged: Qt.callLater(root.reportMascotSlot)
        onHeightChanged: Qt.callLater(root.reportMascotSlot)
        // qmllint enable

        transform: Scale {
            id: popScale

            origin.x: ticket.width / 2
            origin.y: 60
        }
    }

    SequentialAnimation {
        id: pop

        NumberAnimation {
            target: popScale
            properties: "xScale,yScale"
            to: 1.04
            duration: 144
        }
        NumberAnimation {
            target: popScale
            properties: "xScale,yScale"
            to: 1
            duration: 176
        }
    }

    // The soft shadow under the ticket once the form scrolls under it.
    Rectangle {
        anchors.top: ticket.bottom
        anchors.horizontalCenter: ticket.horizontalCenter
        width: ticket.width - 24
        height: 12
        z: 1
        opacity: form.contentY > 4 && !controller.issued ? 1 : 0
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.palette.violet.s200
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: 250
            }
        }
    }

    // The form, until the ticket is issued.
    Flickable {
        id: form

        objectName: "ticketForm"
        anchors.top: ticket.bottom
        anchors.topMargin: Theme.space.s3
        anchors.bottom: issueButton.top
        anchors.bottomMargin: Theme.space.s3
        anchors.horizontalCenter: parent.horizontalCenter
        width: ticket.width
        visible: opacity > 0
        opacity: controller.issued ? 0 : 1
        clip: true
        contentHeight: formColumn.implicitHeight + Theme.space.s4
        boundsBehavior: Flickable.StopAtBounds

        NumberAnimation {
            id: reveal

            target: form
            property: "contentY"
            duration: Theme.reducedMotion ? 0 : 220
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.motion.easeContent
        }

        Behavior on opacity {
            enabled: !Theme.reducedMotion
            NumberAnimation {
                duration: 300
            }
        }

        Column {
            id: formColumn

            width: form.width
            spacing: Theme.space.s3

            Row {
                width: parent.width
                spacing: Theme.space.s3

                Repeater {
                    model: [{
                            "field": "self",
                            "label": I18n.t("onboarding.selfNameLabel"),
                            "placeholder": I18n.t("onboarding.selfNamePlaceholder")
                        }, {
                            "field": "partner",
                            "label": I18n.t("onboarding.partnerNameLabel"),
                            "placeholder": I18n.t("onboarding.partnerNamePlaceholder")
                        }]

                    Column {
                        id: nameBox

                        required property var modelData
                        readonly property bool isSelf: nameBox.modelData.field === "self"
                        readonly property string value: nameBox.isSelf ? root.wizard.selfName : root.wizard.partnerName
                        readonly property bool tooLong: nameBox.isSelf ? controller.selfTooLong : controller.partnerTooLong

                        width: (formColumn.width - Theme.space.s3) / 2
                        spacing: Theme.space.s1

                        Item {
                            width: parent.width
                            height: label.implicitHeight

                            Text {
                                id: label

                                textFormat: Text.PlainText
                                text: nameBox.modelData.label
                                color: Theme.color.textSecondary
                                font.pixelSize: Theme.fontSize.xs
                                font.weight: Theme.weight.bold
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: nameBox.isSelf ? "selfNameCounter" : "partnerNameCounter"
                                anchors.right: parent.right
                                text: nameBox.value.length + "/8"
                                color: nameBox.tooLong ? Theme.color.danger : Theme.color.textTertiary
                                font.pixelSize: Theme.fontSize.xxs
                            }
                        }
                        Input {
                            id: nameField

                            objectName: nameBox.isSelf ? "selfNameField" : "partnerNameField"
                            width: parent.width
                            size: "sm"
                            text: nameBox.value
                            placeholderText: nameBox.modelData.placeholder
                            invalid: nameBox.tooLong
                            readOnly: controller.issued || controller.issuing
                            focus: nameBox.isSelf
                            Accessible.name: nameBox.modelData.label
                            onTextEdited: {
                                if (nameBox.isSelf)
                                    root.wizard.selfName = nameField.text;
                                else
                                    root.wizard.partnerName = nameField.text;
                            }
                            onActiveFocusChanged: {
                                if (nameField.activeFocus)
                                    form.contentY = 0;
                                else
                                    controller.fieldLeft(nameBox.modelData.field);
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: pickTitle.implicitHeight

                Text {
                    id: pickTitle

                    textFormat: Text.PlainText
                    text: I18n.t("onboarding.avatarPickTitle")
                    color: Theme.color.textPrimary
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    text: I18n.t("onboarding.avatarGroupCount", {
                                     "count": controller.pairs.length
                                 })
                    color: Theme.color.textTertiary
                    font.pixelSize: Theme.fontSize.xs
                }
            }

            PairedAvatarClaim {
                id: picker

                objectName: "pairPicker"
                width: parent.width
                pairs: controller.pairs
                selectedId: root.wizard.avatarGroupId
                mine: root.wizard.mineSlot
                whichHint: I18n.t("onboarding.avatarPickHint")
                interactive: !controller.issued && !controller.issuing
                onSelectPair: id => {
                    controller.selectPair(id);
                    root.revealClaim();
                }
                onClaim: slot => controller.claimSide(slot)
            }

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: I18n.t("onboarding.avatarListTail")
                color: Theme.color.textTertiary
                font.pixelSize: Theme.fontSize.xs
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    Button {
        id: issueButton

        testID: "issueTicket"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space.s6
        width: ticket.width
        visible: !controller.issued
        label: controller.issuing ? I18n.t("onboarding.issuing") : I18n.t("onboarding.issueCta")
        busy: controller.issuing
        disabled: !controller.canIssue && !controller.issuing
        onPress: controller.issue()
    }

    // Once issued: send the ticket, go into the island first, or regenerate.
    Column {
        objectName: "ticketActions"
        anchors.top: ticket.bottom
        anchors.topMargin: Theme.space.s6
        anchors.horizontalCenter: parent.horizontalCenter
        width: ticket.width
        spacing: Theme.space.s3
        visible: controller.issued

        FadeUp {
            width: parent.width
            height: shareButton.implicitHeight
            delay: ticket.animating ? 550 : 0
            duration: ticket.animating ? 400 : 1

            Button {
                id: shareButton

                testID: "ticketShare"
                width: parent.width
                label: I18n.t("onboarding.ctaShareTicket")
                // WeChat sharing is inert on the desktop: the share copies, so the icon says share.
                iconLeft: "share"
                onPress: controller.share()
            }
        }
        FadeUp {
            width: parent.width
            height: chatButton.implicitHeight
            delay: ticket.animating ? 680 : 0
            duration: ticket.animating ? 400 : 1

            Button {
                id: chatButton

                testID: "ticketGoChat"
                width: parent.width
                variant: "secondary"
                label: I18n.t("onboarding.ctaGoChat")
                disabled: !root.wizard.ticket || !root.wizard.ticket.conversationId
                onPress: controller.goChat()
            }
        }
        Button {
            testID: "ticketRegenerate"
            anchors.horizontalCenter: parent.horizontalCenter
            block: false
            size: "sm"
            variant: "ghost"
            iconLeft: "rotate"
            label: I18n.t("onboarding.ctaTear")
            onPress: controller.regenerate()
        }
    }

    Component.onCompleted: {
        controller.start();
        // qmllint disable
        Qt.callLater(root.reportMascotSlot);
        // qmllint enable
    }
}
