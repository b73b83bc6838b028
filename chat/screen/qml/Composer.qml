pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// The input area under a chat: a text field that grows from one to three lines, the send button,
// the quote being replied to and, in a private chat, the private chip. The text belongs to the chat
// screen (`value`, `edited`); the composer only decides what the input looks like and when sending
// is allowed.
Item {
    id: root

    property string value
    property bool disabled: false
    property bool isPrivate: false
    // The selected quote ({senderDisplayName, quoteState, contentPreview, messageType}) or null.
    property var quote: null
    readonly property bool canSend: ChatScreenRules.canSend(field.text, 0, false, root.disabled)
    property real fieldHeight: 40
    property real lineBaseline: -1

    signal edited(string text)
    signal send
    signal cancelQuote

    function focusField() {
        field.forceActiveFocus();
    }

    function quotePreviewText(quote: var): string {
        if (!quote)
            return "";
        if (quote.quoteState === "RECALLED")
            return I18n.t("chat.quoteRecalled");
        if (quote.quoteState === "UNAVAILABLE")
            return I18n.t("chat.quoteUnavailable");
        const preview = quote.contentPreview ? String(quote.contentPreview) : "";
        if (preview !== "")
            return preview;
        switch (quote.messageType) {
        case "IMAGE":
            return I18n.t("chat.quotePreviewImage");
        case "VOICE":
            return I18n.t("chat.quotePreviewVoice");
        case "CARD":
            return I18n.t("chat.quotePreviewCard");
        }
        return "";
    }

    function measure() {
        const next = ChatScreenRules.composerHeight(field.text, field.contentHeight, root.lineBaseline);
        root.lineBaseline = next["baseline"];
        root.fieldHeight = next["height"];
    }

    objectName: "composer"
    implicitHeight: column.implicitHeight
    enabled: !root.disabled
    opacity: root.disabled ? 0.6 : 1

    onValueChanged: {
        if (field.text !== root.value)
            field.text = root.value;
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgSurface

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.color.borderSubtle
        }
    }

    Column {
        id: column

        width: parent.width
        topPadding: Theme.space.s2
        bottomPadding: Theme.space.s2
        spacing: Theme.space.s2

        Rectangle {
            objectName: "composerPrivateChip"
            visible: root.isPrivate
            x: Theme.space.s4
            width: chipText.implicitWidth + 16
            height: 22
            radius: 11
            color: Theme.palette.ink.s900

            Text {
                id: chipText

                anchors.centerIn: parent
                text: I18n.t("chat.privateBadge")
                color: Theme.color.textOnInverse
                font.pixelSize: Theme.fontSize.xxs
            }
        }

        Rectangle {
            objectName: "composerQuote"
            visible: root.quote !== null
            x: Theme.space.s4
            width: parent.width - 2 * Theme.space.s4
            height: quoteColumn.implicitHeight + 12
            radius: 8
            color: Theme.palette.ink.s50

            Rectangle {
                width: 3
                height: parent.height
                radius: 1.5
                color: Theme.palette.violet.s300
            }
            Column {
                id: quoteColumn

                x: 12
                y: 6
                width: parent.width - 12 - 36
                spacing: 2

                Text {
                    width: parent.width
                    text: root.quote && root.quote.senderDisplayName ? root.quote.senderDisplayName : ""
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: Font.DemiBold
                    color: Theme.color.textSecondary
                }
                Text {
                    width: parent.width
                    text: root.quotePreviewText(root.quote)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSize.xs
                    color: Theme.color.textSecondary
                }
            }
            IconButton {
                objectName: "composerQuoteCancel"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 32
                Accessible.name: I18n.t("common.close")
                onPress: root.cancelQuote()

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    color: Theme.color.textSecondary
                }
            }
        }

        Row {
            x: Theme.space.s3
            width: parent.width - 2 * Theme.space.s3
            spacing: Theme.space.s2

            Rectangle {
                width: parent.width - sendButton.width - parent.spacing
                height: root.fieldHeight
                radius: 20
                color: Theme.palette.ink.s100
                anchors.bottom: parent.bottom

                Controls.ScrollView {
                    id: scroller

                    anchors.fill: parent
                    clip: true
                    Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

                    Controls.TextArea {
                        id: field

                        objectName: "composerField"
                        wrapMode: TextEdit.Wrap
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 10
                        bottomPadding: 10
                        font.pixelSize: 14
                        color: Theme.color.textPrimary
                        placeholderText: root.isPrivate ? I18n.t("chat.inputPlaceholderPrivate") : I18n.t("chat.inputPlaceholder")
                        placeholderTextColor: Theme.color.textPlaceholder
                        background: null
                        // Lines are 20 points apart whatever the font's own spacing.
                        property real lineStep: 20

                        Component.onCompleted: root.measure()
                        onContentHeightChanged: root.measure()
                        onTextChanged: {
                            root.measure();
                            if (field.text !== root.value)
                                root.edited(field.text);
                        }
                        Keys.onPressed: event => {
                            if (!ChatScreenRules.isPlainEnterToSend(event.key, event.modifiers, field.inputMethodComposing))
                                return;
                            // A plain Enter never adds a line; it sends when sending is allowed.
                            event.accepted = true;
                            if (root.canSend)
                                root.send();
                        }
                    }
                }
            }

            Rectangle {
                id: sendButton

                objectName: "composerSend"
                width: 40
                height: 40
                radius: 20
                anchors.bottom: parent.bottom
                color: root.canSend ? Theme.color.accent : Theme.palette.violet.s200
                Accessible.role: Accessible.Button

                Shadow {
                    z: -1
                    anchors.fill: parent
                    cornerRadius: 20
                    token: root.canSend ? Theme.shadows.accent : Theme.shadows.none
                }
                Icon {
                    anchors.centerIn: parent
                    name: "send"
                    size: 18
                    color: Theme.color.accentOn
                }
                TapHandler {
                    enabled: root.canSend
                    onTapped: root.send()
                }
            }
        }
    }
}
