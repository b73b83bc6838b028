pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// Asks for agreement to the terms of service and the privacy policy. "Agree" with an agreement left
// unticked opens a confirmation that names what is being agreed to.
Popup {
    id: root

    signal accept
    signal decline

    readonly property var agreements: [
        {
            "kind": "terms",
            "key": "privacy.consent.agreement.terms"
        },
        {
            "kind": "privacy",
            "key": "privacy.consent.agreement.privacy"
        }
    ]
    property var ticked: ({})
    property bool confirming: false
    readonly property bool allTicked: root.agreements.every(a => root.ticked[a.kind] === true)
    readonly property bool english: I18n.locale !== "zh-CN"

    function toggle(kind: string) {
        const next = Object.assign({}, root.ticked);
        next[kind] = !next[kind];
        root.ticked = next;
    }
    function toggleAll() {
        const next = {};
        const value = !root.allTicked;
        for (const a of root.agreements)
            next[a.kind] = value;
        root.ticked = next;
    }
    function escapeHtml(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }
    // "I have read and agree to the Terms of Service, and Privacy Policy." with the names as links.
    function confirmationText(): string {
        const names = root.agreements.map(a => "<a href=\"" + a.kind + "\">" + root.escapeHtml(I18n.t(a.key)) + "</a>");
        let joined;
        if (root.english) {
            joined = names.length > 1 ? names.slice(0, -1).join(", ") + ", and " + names[names.length - 1] : names.join("");
            return "<b>" + root.escapeHtml(I18n.t("privacy.consent.secondaryIntro")) + "</b> " + joined + ".";
        }
        joined = names.join("、");
        return "<b>" + root.escapeHtml(I18n.t("privacy.consent.secondaryIntro")) + "</b>" + joined + "。";
    }

    objectName: "privacyConsentModal"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    component CheckCircle: Rectangle {
        property bool checked

        width: 18
        height: 18
        radius: 9
        color: checked ? Theme.palette.violet.s500 : "transparent"
        border.width: checked ? 0 : 1.5
        border.color: Theme.color.borderDefault

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: parent.checked
            text: "✓"
            font.pixelSize: 12
            font.weight: Theme.weight.bold
            color: Theme.color.accentOn
        }
    }

    // The content is a plain child, not the deferred contentItem, so its ids resolve at creation.
    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: {
            if (root.confirming)
                root.confirming = false;
            else
                root.decline();
        }

        Rectangle {
            id: card

            anchors.centerIn: parent
            width: Math.min(360, parent.width - 2 * Theme.space.s4)
            height: Math.min(column.implicitHeight + buttons.height, parent.height * 0.85)
            radius: 24
            color: Theme.color.bgSurface
            Accessible.role: Accessible.Dialog
            Accessible.name: I18n.t("privacy.consent.title")

            Flickable {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: buttons.top
                contentHeight: column.implicitHeight
                clip: true

                Column {
                    id: column

                    width: parent.width
                    padding: Theme.space.s5
                    spacing: Theme.space.s3

                    Text {
                        textFormat: Text.PlainText
                        width: column.width - 2 * column.padding
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.t("privacy.consent.title")
                        font.pixelSize: Theme.fontSize.lg
                        font.weight: Theme.weight.bold
                        color: Theme.color.textPrimary
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: column.width - 2 * column.padding
                        text: I18n.t("privacy.consent.intro")
                        font.pixelSize: 14
                        color: Theme.color.textSecondary
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        width: column.width - 2 * column.padding
                        height: agreementList.implicitHeight + 2 * Theme.space.s3
                        radius: Theme.radius.md
                        color: Theme.color.bgApp

                        Column {
                            id: agreementList

                            x: Theme.space.s3
                            y: Theme.space.s3
                            spacing: Theme.space.s2

                            Repeater {
                                model: root.agreements

                                Row {
                                    id: agreementRow

                                    required property var modelData

                                    spacing: Theme.space.s2

                                    PressableScale {
                                        objectName: "consentTick_" + agreementRow.modelData.kind
                                        width: 18
                                        height: 18
                                        Accessible.role: Accessible.CheckBox
                                        Accessible.name: I18n.t(agreementRow.modelData.key)
                                        Accessible.checked: root.ticked[agreementRow.modelData.kind] === true
                                        onPress: root.toggle(agreementRow.modelData.kind)

                                        CheckCircle {
                                            checked: root.ticked[agreementRow.modelData.kind] === true
                                        }
                                    }
                                    Text {
                                        text: "<a href=\"x\">" + root.escapeHtml(I18n.t(agreementRow.modelData.key)) + "</a>"
                                        textFormat: Text.StyledText
                                        linkColor: Theme.color.accentText
                                        font.pixelSize: 14
                                        onLinkActivated: LegalLinks.openLegalUrl(agreementRow.modelData.kind)
                                    }
                                }
                            }
                        }
                    }
                    Row {
                        spacing: Theme.space.s2

                        PressableScale {
                            objectName: "consentTickAll"
                            width: 18
                            height: 18
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: I18n.t("privacy.consent.agreeAll")
                            Accessible.checked: root.allTicked
                            onPress: root.toggleAll()

                            CheckCircle {
                                checked: root.allTicked
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: column.width - 2 * column.padding - 26
                            text: I18n.t("privacy.consent.agreeAll")
                            font.pixelSize: 13
                            color: Theme.color.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Row {
                id: buttons

                anchors.bottom: parent.bottom
                x: Theme.space.s5
                height: 44 + 2 * Theme.space.s4
                topPadding: Theme.space.s4
                spacing: Theme.space.s3

                Button {
                    objectName: "privacyDecline"
                    width: (card.width - 2 * Theme.space.s5 - Theme.space.s3) / 2
                    size: "md"
                    variant: "secondary"
                    label: I18n.t("privacy.consent.decline")
                    onPress: root.decline()
                }
                Button {
                    objectName: "privacyAccept"
                    width: (card.width - 2 * Theme.space.s5 - Theme.space.s3) / 2
                    size: "md"
                    label: I18n.t("privacy.consent.accept")
                    onPress: root.allTicked ? root.accept() : (root.confirming = true)
                }
            }
        }

        // The confirmation, over the card.
        Rectangle {
            anchors.fill: parent
            visible: root.confirming
            color: Qt.rgba(0, 0, 0, 0.3)

            MouseArea {
                anchors.fill: parent
            }
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(320, parent.width - 2 * Theme.space.s4)
                height: confirmColumn.implicitHeight
                radius: 24
                color: Theme.color.bgSurface

                Column {
                    id: confirmColumn

                    width: parent.width
                    padding: Theme.space.s5
                    spacing: Theme.space.s4

                    Text {
                        textFormat: Text.PlainText
                        width: confirmColumn.width - 2 * confirmColumn.padding
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.t("privacy.consent.title")
                        font.pixelSize: Theme.fontSize.lg
                        font.weight: Theme.weight.bold
                        color: Theme.color.textPrimary
                    }
                    Text {
                        width: confirmColumn.width - 2 * confirmColumn.padding
                        text: root.confirmationText()
                        textFormat: Text.StyledText
                        linkColor: Theme.color.accentText
                        font.pixelSize: 14
                        color: Theme.color.textPrimary
                        wrapMode: Text.Wrap
                        onLinkActivated: link => LegalLinks.openLegalUrl(link)
                    }
                    Row {
                        spacing: Theme.space.s3

                        Button {
                            objectName: "privacyConfirmDecline"
                            width: (confirmColumn.width - 2 * confirmColumn.padding - Theme.space.s3) / 2
                            size: "md"
                            variant: "secondary"
                            label: I18n.t("privacy.consent.decline")
                            onPress: root.confirming = false
                        }
                        Button {
                            objectName: "privacyConfirmAccept"
                            width: (confirmColumn.width - 2 * confirmColumn.padding - Theme.space.s3) / 2
                            size: "md"
                            label: I18n.t("privacy.consent.secondaryAccept")
                            onPress: {
                                root.confirming = false;
                                root.accept();
                            }
                        }
                    }
                }
            }
        }
    }
}
