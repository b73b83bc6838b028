pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// The input area under a chat, top to bottom: the mention picker (a sheet), the private chip, the
// quote being replied to, the attached pictures, the input row (voice toggle, text field or hold
// button, attachment toggle, send) and the attachment panel. The text belongs to the chat screen
// (`value`, `edited`); the composer decides what the input looks like and when sending is allowed.
//
// Slots for the gift feature: `gift` (see AttachmentPanel), `feedToggle` (a component shown instead
// of the attachment toggle while the octopus is being fed) and `fieldOverlay` (a component laid
// over the text field, e.g. the food sliding in). A focus scope: the focus it gets goes to the field.
FocusScope {
    id: root

    property string value
    property bool disabled: false
    property bool isPrivate: false
    // The selected quote ({senderDisplayName, quoteState, contentPreview, messageType}) or null.
    property var quote: null
    // Mentions: on in group chats; whom the picker offers and the labels a backspace removes whole.
    property bool mentionsEnabled: false
    property var mentionables: []
    property var mentionLabels: []
    // The ComposerImages model, or null for a text-only composer.
    property var images: null
    // The VoiceRecorder, or null for no voice mode.
    property var recorder: null
    property bool cameraAvailable: false
    property var gift: null
    property Component feedToggle: null
    property Component fieldOverlay: null
    // A send with pictures is waiting for their uploads.
    property bool sending: false

    readonly property int imageCount: root.images ? root.images.count : 0
    readonly property bool canSend: !root.sending && ChatScreenRules.canSend(field.text, root.imageCount, root.images !== null && root.images.hasUploading === true, root.disabled)
    property real fieldHeight: 40
    property real lineBaseline: -1
    property bool panelOpen: false
    property bool voiceMode: false
    property int mentionAt: -1

    signal edited(string text)
    signal send
    signal cancelQuote
    signal pickAlbum
    signal pickCamera
    signal pasteFiles(var files)
    signal attachmentLimit
    signal pressImage(var image)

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

    // Replaces the text (a mention inserted or removed) and puts the cursor at `edit.cursor`.
    function applyEdit(edit: var) {
        root.edited(edit.text);
        if (field.text !== edit.text)
            field.text = edit.text;
        field.cursorPosition = edit.cursor;
    }

    function fieldTextChanged() {
        root.measure();
        if (field.text === root.value)
            return;
        const previous = root.value;
        const next = field.text;
        const removal = ChatScreenRules.handleMentionBackspace(previous, next, root.mentionLabels);
        if (removal) {
            root.applyEdit(removal);
            return;
        }
        root.edited(next);
        if (root.mentionsEnabled && root.mentionables.length > 0) {
            const at = ChatScreenRules.detectTypedAt(previous, next);
            if (at >= 0) {
                root.mentionAt = at;
                picker.visible = true;
            }
        }
    }

    function chooseMention(item: var) {
        if (root.mentionAt < 0 || root.mentionAt >= root.value.length)
            return;
        root.applyEdit(ChatScreenRules.insertMentionName(root.value, root.mentionAt, item.label));
        root.mentionAt = -1;
        Qt.callLater(root.focusField);
    }

    // Ctrl+V, Shift+Insert and the context menu's Paste: pictures on the clipboard go to
    // `pasteFiles` instead of the text. True when that happened.
    function pastePictures(): bool {
        if (!root.images || root.disabled)
            return false;
        const files = root.images.clipboardImageFiles();
        if (files.length === 0)
            return false;
        root.pasteFiles(files);
        return true;
    }

    function toggleVoice() {
        root.panelOpen = false;
        root.voiceMode = !root.voiceMode;
        if (!root.voiceMode)
            // qmllint disable
            Qt.callLater(root.focusField);
            // qmllint enable
    }

    function toggleAttachments() {
        if (root.panelOpen)
            root.panelOpen = false;
        else if (root.images && root.images.remainingSlots === 0)
            root.attachmentLimit();
        else
            root.panelOpen = true;
    }

    objectName: "composer"
    implicitHeight: column.implicitHeight
    enabled: !root.disabled
    opacity: root.disabled ? 0.6 : 1

    onValueChanged: {
        if (field.text !== root.value)
            field.text = root.value;
    }
    onRecorderChanged: {
        if (!root.recorder)
            root.voiceMode = false;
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

    MentionPicker {
        id: picker

        items: root.mentionables
        onSelect: item => root.chooseMention(item)
        onVisibleChanged: {
            if (!picker.visible)
                // qmllint disable
                Qt.callLater(root.focusField);
                // qmllint enable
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

                textFormat: Text.PlainText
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
                    objectName: "composerQuoteSender"
                    width: parent.width
                    text: root.quote && root.quote.senderDisplayName ? root.quote.senderDisplayName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: Font.DemiBold
                    color: Theme.color.textSecondary
                }
                Text {
                    objectName: "composerQuotePreview"
                    width: parent.width
                    text: root.quotePreviewText(root.quote)
                    textFormat: Text.PlainText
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
                text: I18n.t("common.close")
                onPress: root.cancelQuote()

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    color: Theme.color.textSecondary
                }
            }
        }

        ComposerImageGrid {
            width: parent.width
            images: root.images
            onRemove: id => root.images.removeImage(id)
            onRetry: id => root.images.retryUpload(id)
            onPressImage: image => root.pressImage(image)
        }

        Row {
            id: inputRow

            x: Theme.space.s3
            width: parent.width - 2 * Theme.space.s3
            spacing: Theme.space.s2

            IconButton {
                testID: "composerVoiceToggle"
                // A click leaves the keyboard focus where it was; Tab still reaches it.
                focusPolicy: Qt.TabFocus
                visible: root.recorder !== null
                anchors.bottom: parent.bottom
                size: 40
                text: root.voiceMode ? I18n.t("chat.a11yKeyboardMode") : I18n.t("chat.a11yVoiceMode")
                onPress: root.toggleVoice()

                Icon {
                    name: root.voiceMode ? "keyboard" : "mic"
                    size: 22
                    color: Theme.color.textPrimary
                }
            }

            Item {
                id: inputSlot

                readonly property real used: (root.recorder !== null ? 40 + inputRow.spacing : 0) + 40 + inputRow.spacing + (sendButton.visible ? 40 + inputRow.spacing : 0)

                width: inputRow.width - inputSlot.used
                height: root.voiceMode ? 40 : root.fieldHeight
                anchors.bottom: parent.bottom

                Rectangle {
                    anchors.fill: parent
                    visible: !root.voiceMode
                    radius: 20
                    color: Theme.palette.ink.s100

                    Controls.ScrollView {
                        id: scroller

                        anchors.fill: parent
                        clip: true
                        // The field is where the keyboard goes when the composer gets the focus.
                        focus: true
                        Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

                        Controls.TextArea {
                            id: field

                            objectName: "composerField"
                            focus: true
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
                            selectByMouse: true
                            Accessible.name: field.placeholderText

                            Component.onCompleted: root.measure()
                            onContentHeightChanged: root.measure()
                            onTextChanged: root.fieldTextChanged()
                            onActiveFocusChanged: {
                                if (field.activeFocus)
                                    root.panelOpen = false;
                            }
                            Keys.onPressed: event => {
                                if (event.matches(StandardKey.Paste) || (event.key === Qt.Key_Insert && event.modifiers === Qt.ShiftModifier)) {
                                    if (root.pastePictures())
                                        event.accepted = true;
                                    return;
                                }
                                if (event.key === Qt.Key_Backspace && field.selectionStart === field.selectionEnd && field.cursorPosition > 0) {
                                    const at = field.cursorPosition;
                                    const computed = field.text.slice(0, at - 1) + field.text.slice(at);
                                    const removal = ChatScreenRules.handleMentionBackspace(field.text, computed, root.mentionLabels);
                                    if (removal) {
                                        event.accepted = true;
                                        root.applyEdit(removal);
                                    }
                                    return;
                                }
                                if (!ChatScreenRules.isPlainEnterToSend(event.key, event.modifiers, field.inputMethodComposing))
                                    return;
                                // A plain Enter never adds a line; it sends when sending is allowed.
                                event.accepted = true;
                                if (root.canSend)
                                    root.send();
                            }

                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: fieldMenu.popup()
                            }
                            Controls.Menu {
                                id: fieldMenu

                                objectName: "composerFieldMenu"

                                Controls.MenuItem {
                                    text: I18n.t("chat.actionCut")
                                    enabled: field.selectedText !== ""
                                    onTriggered: field.cut()
                                }
                                Controls.MenuItem {
                                    text: I18n.t("chat.actionCopy")
                                    enabled: field.selectedText !== ""
                                    onTriggered: field.copy()
                                }
                                Controls.MenuItem {
                                    objectName: "composerFieldPaste"
                                    text: I18n.t("chat.actionPaste")
                                    onTriggered: {
                                        if (!root.pastePictures())
                                            field.paste();
                                    }
                                }
                                Controls.MenuItem {
                                    text: I18n.t("chat.actionSelectAll")
                                    onTriggered: field.selectAll()
                                }
                            }
                        }
                    }
                    Loader {
                        anchors.fill: parent
                        active: root.fieldOverlay !== null
                        sourceComponent: root.fieldOverlay
                    }
                }

                HoldToTalkButton {
                    anchors.fill: parent
                    visible: root.voiceMode && root.recorder !== null
                    recorder: root.recorder
                }
            }

            Item {
                width: 40
                height: 40
                anchors.bottom: parent.bottom

                IconButton {
                    testID: "composerAttachToggle"
                    // A click leaves the keyboard focus where it was; Tab still reaches it.
                    focusPolicy: Qt.TabFocus
                    anchors.fill: parent
                    visible: root.feedToggle === null
                    size: 40
                    text: root.panelOpen ? I18n.t("common.close") : I18n.t("chat.a11yAttach")
                    onPress: root.toggleAttachments()

                    Icon {
                        name: root.panelOpen ? "close" : "plus"
                        size: 22
                        color: Theme.color.textPrimary
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: root.feedToggle !== null
                    sourceComponent: root.feedToggle
                }
            }

            PressableScale {
                id: sendButton

                objectName: "composerSend"
                visible: !root.voiceMode
                focusPolicy: Qt.TabFocus
                width: 40
                height: 40
                anchors.bottom: parent.bottom
                disabled: !root.canSend
                text: I18n.t("chat.a11ySend")
                onPress: root.send()

                Shadow {
                    anchors.fill: sendFace
                    cornerRadius: 20
                    token: root.canSend ? Theme.shadows.accent : Theme.shadows.none
                }
                Rectangle {
                    id: sendFace

                    anchors.fill: parent
                    radius: 20
                    color: root.canSend ? Theme.color.accent : Theme.palette.violet.s200
                    border.width: sendButton.visualFocus ? 2 : 0
                    border.color: Theme.focusRing.borderColor
                }
                Icon {
                    anchors.centerIn: parent
                    name: "send"
                    size: 18
                    color: Theme.color.accentOn
                }
            }
        }

        AttachmentPanel {
            width: parent.width
            visible: root.panelOpen
            gift: root.gift === null ? null : {
                "showBadge": root.gift.showBadge === true,
                "disabled": root.gift.disabled === true,
                "onPress": () => {
                    root.panelOpen = false;
                    if (typeof root.gift.onPress === "function")
                        root.gift.onPress();
                }
            }
            cameraAvailable: root.cameraAvailable
            onPickAlbum: {
                root.panelOpen = false;
                root.pickAlbum();
            }
            onPickCamera: {
                root.panelOpen = false;
                root.pickCamera();
            }
        }
    }
}
