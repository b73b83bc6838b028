pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// Sign-in with a phone number and a one-time code, in two steps. `done` is emitted once after a
// successful verification.
FocusScope {
    id: root

    signal done

    readonly property PhoneLoginController login: controller
    property bool pickerOpen: false

    function escapeHtml(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    // "By signing in you agree to the Terms of Service and Privacy Policy", the names underlined links.
    function agreementHtml(): string {
        const link = (kind, key) => "<a href=\"" + kind + "\"><u>" + root.escapeHtml(I18n.t(key)) + "</u></a>";
        return root.escapeHtml(I18n.t("login.agreementHintPrefix")) + link("terms", "privacy.consent.agreement.terms")
                + root.escapeHtml(I18n.t("login.agreementHintAnd")) + link("privacy", "privacy.consent.agreement.privacy");
    }

    objectName: "phoneLoginScreen"
    focus: true

    PhoneLoginController {
        id: controller

        services: PhoneLoginServices
        onDone: root.done()
    }

    // Phone step.
    GradientBackground {
        id: phoneStep

        objectName: "loginPhoneStep"
        anchors.fill: parent
        preset: "violet-top"
        visible: controller.step === "phone"
        // An accessible group, so a screen reader hears when the step appears and goes.
        Accessible.role: Accessible.Grouping
        Accessible.name: I18n.t("login.title")

        Flickable {
            anchors.fill: parent
            contentHeight: Math.max(height, phoneColumn.implicitHeight + 2 * Theme.space.s8)
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: phoneColumn

                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Theme.space.s8, (parent.height - implicitHeight) / 2 - Theme.space.s6)
                width: Math.min(380, phoneStep.width - 2 * Theme.space.s6)
                spacing: 0

                Item {
                    objectName: "loginMascots"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 58 + 104 + 58 - 2 * 14
                    height: 104

                    Mascot {
                        x: 0
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        variant: "yellow"
                        size: 58
                        rotation: -9
                    }
                    Mascot {
                        x: parent.width - 58
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        variant: "brown"
                        size: 58
                        rotation: 9
                    }
                    Mascot {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        variant: "pink"
                        size: 104
                        z: 1
                    }
                }

                Item {
                    width: 1
                    height: Theme.space.s4
                }

                // The wordmark, its second half in the accent colour. A long press opens the debug
                // tools when the build has them.
                Row {
                    id: wordmark

                    objectName: "loginWordmark"
                    anchors.horizontalCenter: parent.horizontalCenter
                    Accessible.role: Accessible.Heading
                    Accessible.name: "Kelo"

                    Text {
                        textFormat: Text.PlainText
                        text: "Ke"
                        font.pixelSize: 46
                        font.weight: Theme.weight.black
                        color: Theme.color.textPrimary
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: "lo"
                        font.pixelSize: 46
                        font.weight: Theme.weight.black
                        color: Theme.color.accent
                    }

                    TapHandler {
                        enabled: PhoneLoginServices.debugToolsEnabled
                        onLongPressed: Router.push("/debug")
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    topPadding: Theme.space.s1
                    horizontalAlignment: Text.AlignHCenter
                    text: I18n.t("login.brandTagline")
                    font.pixelSize: Theme.fontSize.base
                    color: Theme.color.textSecondary
                    wrapMode: Text.Wrap
                }

                Item {
                    width: 1
                    height: Theme.space.s8
                }

                // Area code, divider, number.
                Rectangle {
                    id: inputRow

                    width: parent.width
                    height: 54
                    radius: 14
                    color: Theme.color.bgSurface
                    border.width: 1.5
                    border.color: phoneField.activeFocus ? Theme.color.accent : Theme.color.borderDefault

                    PressableScale {
                        id: areaButton

                        objectName: "loginAreaCode"
                        x: 4
                        width: areaLabel.implicitWidth + 24 + 20
                        height: parent.height
                        scaleTo: 0.95
                        text: "+" + controller.areaCode
                        Accessible.name: I18n.t("login.countryPicker.title") + " +" + controller.areaCode
                        onPress: root.pickerOpen = true

                        Row {
                            anchors.centerIn: parent
                            spacing: 4

                            Text {
                                id: areaLabel

                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: "+" + controller.areaCode
                                font.pixelSize: Theme.fontSize.md
                                font.weight: Theme.weight.bold
                                color: Theme.color.textPrimary
                            }
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron-right"
                                rotation: 90
                                size: 16
                                color: Theme.color.textTertiary
                            }
                        }
                    }
                    Rectangle {
                        id: divider

                        anchors.left: areaButton.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 24
                        color: Theme.color.borderDefault
                    }
                    Input {
                        id: phoneField

                        objectName: "loginPhoneField"
                        anchors.left: divider.right
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height - 4
                        size: "lg"
                        focus: true
                        background: Item {}
                        placeholderText: I18n.t("login.phoneInputPlaceholder")
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        maximumLength: controller.inputMaxLength
                        Accessible.name: I18n.t("login.phoneLabel")
                        // The controller keeps only digits (cut to the area code's maximum) and
                        // the field shows them formatted; every change comes back through it.
                        onTextEdited: controller.phoneNumber = text
                        Component.onCompleted: text = controller.displayPhone

                        Connections {
                            target: controller

                            function onPhoneNumberChanged() {
                                if (phoneField.text !== controller.displayPhone)
                                    phoneField.text = controller.displayPhone;
                            }
                        }
                        Keys.onReturnPressed: getCode.submit()
                        Keys.onEnterPressed: getCode.submit()
                    }
                }

                Item {
                    width: 1
                    height: Theme.space.s5
                }

                Button {
                    id: getCode

                    function submit() {
                        if (controller.phoneValid && !controller.busy)
                            controller.submitPhone();
                    }

                    testID: "loginGetCode"
                    width: parent.width
                    label: I18n.t("login.sendOtp")
                    busy: controller.busy
                    disabled: !controller.phoneValid
                    onPress: getCode.submit()
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "loginPhoneError"
                    width: parent.width
                    topPadding: Theme.space.s3
                    visible: controller.error.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.error
                    font.pixelSize: Theme.fontSize.sm
                    color: Theme.color.danger
                    wrapMode: Text.Wrap
                }

                Item {
                    width: 1
                    height: Theme.space.s6
                }

                Text {
                    objectName: "loginAgreement"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.StyledText
                    linkColor: Theme.color.textSecondary
                    text: root.agreementHtml()
                    font.pixelSize: Theme.fontSize.xs
                    color: Theme.color.textTertiary
                    wrapMode: Text.Wrap
                    onLinkActivated: link => LegalLinks.openLegalUrl(link)

                    HoverHandler {
                        cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }
        }
    }

    // Code step.
    Rectangle {
        id: otpStep

        objectName: "loginOtpStep"
        anchors.fill: parent
        color: Theme.color.bgSurface
        visible: controller.step === "otp"
        Accessible.role: Accessible.Grouping
        Accessible.name: I18n.t("login.otpTitle")
        onVisibleChanged: {
            if (visible)
                cells.forceActiveFocus();
        }

        IconButton {
            objectName: "loginBack"
            x: Theme.space.s4
            y: Theme.space.s4
            size: 40
            variant: "surface"
            Accessible.name: I18n.t("chat.headerBack")
            onPress: controller.back()

            Icon {
                anchors.centerIn: parent
                name: "chevron-left"
                size: 22
                color: Theme.color.textPrimary
            }
        }

        Column {
            id: otpColumn

            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(72, (parent.height - implicitHeight) / 2 - Theme.space.s8)
            width: Math.min(380, otpStep.width - 2 * Theme.space.s6)
            spacing: 0

            Row {
                spacing: Theme.space.s3

                Mascot {
                    variant: "pink"
                    size: 54
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: bubbleText.implicitWidth + 2 * Theme.space.s3
                    height: bubbleText.implicitHeight + 2 * Theme.space.s2
                    radius: Theme.radius.lg
                    color: Theme.color.accentSoft
                    border.width: 1
                    border.color: Theme.color.accentSoft2

                    Text {
                        id: bubbleText

                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: I18n.t("login.otpBubble")
                        font.pixelSize: Theme.fontSize.sm
                        color: Theme.color.textPrimary
                    }
                }
            }

            Item {
                width: 1
                height: Theme.space.s5
            }

            Text {
                textFormat: Text.PlainText
                text: I18n.t("login.otpTitle")
                font.pixelSize: Theme.fontSize.xxl
                font.weight: Theme.weight.black
                color: Theme.color.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Row {
                topPadding: Theme.space.s2

                Text {
                    textFormat: Text.PlainText
                    text: I18n.t("login.otpSentTo", {
                        "phone": ""
                    })
                    font.pixelSize: Theme.fontSize.base
                    color: Theme.color.textSecondary
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "loginMaskedPhone"
                    text: controller.maskedPhone
                    font.family: Theme.fontFamily.mono
                    font.pixelSize: Theme.fontSize.base
                    color: Theme.color.textPrimary
                }
            }

            Item {
                width: 1
                height: Theme.space.s6
            }

            CellsInput {
                id: cells

                objectName: "loginOtpCells"
                anchors.horizontalCenter: parent.horizontalCenter
                length: 6
                variant: "otp"
                value: controller.otp
                // The cells stay empty until typed into; the hint is for assistive technology.
                accessibleName: I18n.t("login.otpPlaceholder")
                width: Math.min(implicitWidth, parent.width)
                onChangeText: text => controller.otp = text
                Keys.onReturnPressed: signIn.submit()
                Keys.onEnterPressed: signIn.submit()
            }

            Item {
                width: parent.width
                height: resend.implicitHeight + Theme.space.s4

                Text {
                    id: resend

                    textFormat: Text.PlainText
                    objectName: "loginResend"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: controller.resendSeconds > 0 ? I18n.t("login.otpResend", {
                                                                     "seconds": controller.resendSeconds
                                                                 }) : I18n.t("login.otpResendReady")
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: controller.resendSeconds > 0 ? Theme.weight.regular : Theme.weight.bold
                    color: controller.resendSeconds > 0 ? Theme.color.textSecondary : Theme.palette.violet.s600
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Accessible.onPressAction: {
                        if (controller.resendSeconds === 0)
                            controller.resend();
                    }

                    TapHandler {
                        enabled: controller.resendSeconds === 0
                        onTapped: controller.resend()
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "loginOtpError"
                width: parent.width
                topPadding: Theme.space.s3
                visible: controller.error.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: controller.error
                font.pixelSize: Theme.fontSize.sm
                color: Theme.color.danger
                wrapMode: Text.Wrap
            }

            Item {
                width: 1
                height: Theme.space.s8
            }

            Button {
                id: signIn

                function submit() {
                    if (controller.otp.length >= 6 && !controller.busy)
                        controller.submitOtp();
                }

                testID: "loginSubmit"
                width: parent.width
                label: I18n.t("login.submit")
                busy: controller.busy
                disabled: controller.otp.length < 6
                onPress: signIn.submit()
            }
        }
    }

    CountryCodePickerModal {
        id: picker

        visible: root.pickerOpen
        selectedAreaCode: controller.areaCode
        displayLocale: PhoneLoginServices.marketRegion === "overseas" ? "en-US" : I18n.locale
        onRequestClose: root.pickerOpen = false
        onSelect: entry => {
            controller.areaCode = entry.dialCode;
            root.pickerOpen = false;
            phoneField.forceActiveFocus();
        }
    }
}
