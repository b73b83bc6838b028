pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Messaging
import Kelo.ChatSession
import Kelo.ChatMessages
import Kelo.ChatScreen
import Kelo.ChatList as ChatList

// One conversation: an island's group chat or the user's private chat with Rova. The route gives
// the conversation id; "/chat/dm/..." routes (or params.kind "dm") are private chats.
FocusScope {
    id: root

    required property var params
    readonly property string conversationId: root.params && root.params.conversationId ? String(root.params.conversationId) : ""
    property string kind: "group"
    readonly property bool isPrivate: root.kind === "dm"
    readonly property bool waiting: !root.isPrivate && root.userCount === 1
    readonly property int userCount: {
        let users = 0;
        const people = chat.participants;
        for (let i = 0; i < people.length; ++i)
            if (people[i].participantType === "USER")
                ++users;
        return users;
    }
    readonly property var agent: {
        const people = chat.participants;
        for (let i = 0; i < people.length; ++i)
            if (people[i].participantType === "AI_AGENT")
                return people[i];
        return null;
    }
    // The agent as currently dressed: a costume saved on this device wins until the service shows it.
    readonly property string agentAvatar: {
        const server = root.agent && root.agent.avatar ? root.agent.avatar : island.agentAvatar;
        const shown = ChatList.AvatarRules.costumeAvatar(island.spaceNo, "ai", server !== "" ? server : null,
                                                         ChatList.AvatarRules.costumeRevision);
        return shown ?? "";
    }
    property string composerText
    property var previewImage: null
    readonly property string inviteCode: invite.code

    function titleText(): string {
        if (root.isPrivate) {
            const name = root.agent && root.agent.displayName ? String(root.agent.displayName).trim() : "";
            return name !== "" ? name : I18n.t("conversations.dmTitle");
        }
        return island.displayName !== "" ? island.displayName : I18n.t("chat.groupTitle");
    }

    function restoreDraft() {
        root.composerText = chat.draft;
    }

    function sendComposer() {
        const text = root.composerText.trim();
        if (composerImages.count > 0) {
            session.sendComposed(text, composerImages);
            return;
        }
        if (text === "")
            return;
        root.composerText = "";
        chat.draft = "";
        session.send(text);
        composer.focusField();
    }

    // Picture files from the file dialog, a paste or a drop: as many as fit, with the limit toast
    // when some did not.
    function addImageFiles(files: var, source: string) {
        if (files.length === 0)
            return;
        if (composerImages.remainingSlots === 0) {
            ToastStore.show(I18n.t("chat.imageLimitReached"));
            return;
        }
        const outcome = composerImages.addFiles(files, source);
        if (outcome.failed)
            ToastStore.show(I18n.t("chat.imagePickFailed"));
        else if (outcome.limited)
            ToastStore.show(I18n.t("chat.imageLimitReached"));
    }

    function pickAlbum() {
        if (composerImages.remainingSlots === 0) {
            ToastStore.show(I18n.t("chat.imageLimitReached"));
            return;
        }
        albumDialog.open();
    }

    function openMenu(row: var, anchor: rect) {
        session.openActionTarget(row.id, {
                "x": anchor.x,
                "y": anchor.y,
                "width": anchor.width,
                "height": anchor.height
            });
    }

    // A card entry was pressed: its resolved action { type, target } and the entry.
    function cardAction(resolved: var, item: var) {
        if (item && item.id === "guide" && island.spaceNo !== "")
            ChatIslandServices.reportGuideEntry(root.conversationId, island.spaceNo);
        if (resolved.type === "newPage")
            Router.push(ChatScreenRules.cardPageHref(resolved.target, island.spaceNo, root.conversationId));
        else if (resolved.type === "showImage")
            root.previewImage = {
                "uri": resolved.target,
                "width": null,
                "height": null,
                "local": false
            };
        else if (resolved.type === "say")
            session.say(resolved.target);
    }

    function menuChosen(key: string) {
        const target = session.actionTarget;
        session.closeActionTarget();
        if (!target)
            return;
        composer.focusField();
        if (key === "copy") {
            session.copyText(target.text);
            ToastStore.show(I18n.t("chat.copied"));
        } else if (key === "quote") {
            session.selectedQuote = target.quote;
        } else if (key === "recall") {
            root.confirmRecall(target.messageId);
        }
    }

    function confirmRecall(messageId: string) {
        AlertDialogStore.show({
                "title": I18n.t("chat.recallConfirmTitle"),
                "buttons": [{
                        "text": I18n.t("common.cancel"),
                        "style": "cancel"
                    }, {
                        "text": I18n.t("chat.actionRecall"),
                        "style": "destructive",
                        "onPress": () => session.recall(messageId)
                    }]
            });
    }

    objectName: "chatScreen"

    Component.onCompleted: {
        if (root.params && root.params.kind)
            root.kind = String(root.params.kind);
        else
            root.kind = Router.currentPath.startsWith("/chat/dm/") ? "dm" : "group";
        if (ConversationsStore.status === "idle" && !root.isPrivate)
            ConversationsStore.startLoad();
        root.restoreDraft();
    }
    onConversationIdChanged: root.restoreDraft()

    ChatController {
        id: chat

        conversationId: root.conversationId
        // Read marks only while the chat is on top in the active window.
        attended: root.visible && root.Window.active
        onOlderLoadFailed: {
            list.olderPageFailed();
            ToastStore.show(I18n.t("chat.loadMoreFailed"));
        }
    }
    ChatScreenSession {
        id: session

        controller: chat
        i18n: I18n
        privateChat: root.isPrivate
        onComposedSendFinished: sent => {
            if (!sent) {
                ToastStore.show(I18n.t("chat.imageUploadFailedBeforeSend"));
                return;
            }
            root.composerText = "";
            chat.draft = "";
            composer.focusField();
        }
        onRecallFinished: result => {
            if (result === "expired")
                ToastStore.show(I18n.t("chat.recallExpired"));
            else if (result === "rejected")
                ToastStore.show(I18n.t("chat.recallRejected"));
            else if (result === "network")
                ToastStore.show(I18n.t("chat.recallFailed"));
        }
    }
    ComposerImages {
        id: composerImages

        controller: chat
    }
    VoiceRecorder {
        id: voiceRecorder

        onSent: (fileUri, durationMs) => {
            session.reportVoiceRecord("send", durationMs, "");
            session.sendVoice(fileUri, durationMs);
        }
        onCancelled: session.reportVoiceRecord("cancel", 0, "")
        onTooShort: {
            session.reportVoiceRecord("too_short", 0, "");
            ToastStore.show(I18n.t("chat.voiceTooShort"));
        }
        onPermissionDenied: {
            session.reportVoiceRecord("permission_denied", 0, "");
            ToastStore.show(I18n.t("chat.noMicrophone"));
        }
        onFailed: error => {
            session.reportVoiceRecord("error", 0, error);
            ToastStore.show(I18n.t("chat.voiceRecordFailed"));
        }
    }
    StopPlaybackWhen {
        when: voiceRecorder.isRecording
    }
    FileDialog {
        id: albumDialog

        title: I18n.t("chat.panelAlbum")
        fileMode: FileDialog.OpenFiles
        nameFilters: [I18n.t("chat.imageFilesFilter") + " (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"]
        onAccepted: root.addImageFiles(albumDialog.selectedFiles, "album")
    }
    ChatInviteCode {
        id: invite

        services: ChatIslandServices
        conversationId: root.conversationId
        waiting: root.waiting
    }
    ChatIslandInfo {
        id: island

        store: ConversationsStore
        conversationId: root.conversationId
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgApp
    }

    ChatHeader {
        id: header

        width: parent.width
        isPrivate: root.isPrivate
        waiting: root.waiting
        title: root.titleText()
        phase: chat.phase
        wsStatus: chat.wsStatus
        members: island.found && island.members.length > 0 ? island.members : chat.participants
        agentAvatar: root.agentAvatar !== "" ? root.agentAvatar : null
        selfCostumeEntry: ChatList.AvatarRules.costumeEntry(island.spaceNo, "me", ChatList.AvatarRules.costumeRevision)
        agentName: root.agent && root.agent.displayName ? root.agent.displayName : I18n.t("chat.aiName")
        onBack: Router.back()
        onOpenSettings: Router.push((root.isPrivate ? "/dm/" : "/group/") + root.conversationId)
    }

    Column {
        id: banners

        anchors.top: header.bottom
        width: parent.width

        Rectangle {
            objectName: "inviteBanner"
            visible: root.waiting && root.inviteCode !== ""
            width: parent.width
            height: visible ? 44 : 0
            color: Theme.palette.violet.s50

            Row {
                anchors.left: parent.left
                anchors.leftMargin: Theme.space.s4
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.space.s2

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("chat.inviteCodeLabel")
                    font.pixelSize: Theme.fontSize.sm
                    color: Theme.color.accentText
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "inviteCode"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.inviteCode
                    font.family: Theme.fontFamily.pixel
                    font.pixelSize: Theme.fontSize.lg
                    font.letterSpacing: 3
                    color: Theme.color.textPrimary
                }
            }

            // Shares the invite (on the desktop: copies the message with the link, and says so).
            Button {
                testID: "inviteShare"
                anchors.right: parent.right
                anchors.rightMargin: Theme.space.s4
                anchors.verticalCenter: parent.verticalCenter
                block: false
                size: "sm"
                variant: "primary"
                iconLeft: "share"
                label: I18n.t("chat.shareCode")
                onPress: InviteShare.share(root.inviteCode)
            }
        }
        Rectangle {
            objectName: "privateBanner"
            visible: root.isPrivate
            width: parent.width
            height: visible ? 36 : 0
            color: Theme.palette.violet.s50

            Row {
                anchors.centerIn: parent
                spacing: Theme.space.s1

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock"
                    size: 14
                    color: Theme.color.accentText
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("chat.privateBanner")
                    font.pixelSize: Theme.fontSize.xs
                    color: Theme.color.accentText
                }
            }
        }
    }

    Item {
        id: body

        anchors.top: banners.bottom
        anchors.bottom: composer.top
        width: parent.width

        ChatSkeleton {
            anchors.fill: parent
            visible: chat.phase === "loading"
        }
        Column {
            objectName: "chatError"
            anchors.centerIn: parent
            visible: chat.phase === "error"
            spacing: Theme.space.s3

            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.t("common.loadFailed")
                font.pixelSize: Theme.fontSize.base
                color: Theme.color.textSecondary
            }
            Button {
                testID: "chatRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                block: false
                size: "md"
                label: I18n.t("common.retry")
                onPress: chat.reload()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "chatEmpty"
            anchors.centerIn: parent
            visible: chat.phase === "ready" && session.rows.count === 0
            text: I18n.t("chat.empty")
            font.pixelSize: Theme.fontSize.sm
            color: Theme.color.textTertiary
        }
        ChatMessageList {
            id: list

            anchors.fill: parent
            visible: chat.phase === "ready"
            rows: session.rows
            ready: chat.phase === "ready"
            hasMoreOlder: chat.hasMoreOlder
            loadingOlder: chat.loadingOlder
            agentAvatarSource: root.agentAvatar.indexOf("://") > 0 ? root.agentAvatar : ""
            agentName: root.agent && root.agent.displayName ? root.agent.displayName : I18n.t("chat.aiName")
            agentAvatar: root.agentAvatar !== "" ? root.agentAvatar : null
            spaceNo: island.spaceNo
            mentionLabels: session.mentionLabels
            conversationId: root.conversationId
            selectedId: session.actionTarget ? session.actionTarget.messageId : ""
            onLoadOlderRequested: chat.loadOlder()
            onMenuRequested: (row, anchor) => root.openMenu(row, anchor)
            onImagePressed: image => root.previewImage = image
            onRetryRequested: id => session.retry(id)
            onCardAction: (resolved, item) => root.cardAction(resolved, item)
            onDragStarted: session.closeActionTarget()
        }
    }

    // Gifts for the island's octopus, when the program offers them: the composer's gift tile, the
    // feeding over the composer and the gift sheet.
    Loader {
        id: giftFeature

        readonly property var slots: giftFeature.status === Loader.Ready ? giftFeature.item : null

        objectName: "giftFeatureHost"
        active: !root.isPrivate && island.spaceNo !== "" && String(ChatIslandServices.giftFeatureUrl) !== ""
        onActiveChanged: giftFeature.load()
        Component.onCompleted: giftFeature.load()

        function load() {
            if (!giftFeature.active)
                return;
            giftFeature.setSource(ChatIslandServices.giftFeatureUrl, {
                "spaceNo": Qt.binding(() => island.spaceNo),
                "agentAvatar": Qt.binding(() => root.agentAvatar),
                "windowWidth": Qt.binding(() => root.width),
                "chat": chat
            });
        }
    }

    Composer {
        id: composer

        anchors.bottom: parent.bottom
        width: parent.width
        value: root.composerText
        disabled: chat.phase !== "ready"
        isPrivate: root.isPrivate
        quote: session.selectedQuote === undefined ? null : session.selectedQuote
        mentionsEnabled: !root.isPrivate
        mentionables: session.mentionables
        mentionLabels: session.mentionLabels
        images: composerImages
        recorder: voiceRecorder
        gift: giftFeature.slots ? giftFeature.slots.composerGift : null
        feedToggle: giftFeature.slots ? giftFeature.slots.feedToggle : null
        fieldOverlay: giftFeature.slots ? giftFeature.slots.fieldOverlay : null
        sending: session.composedSendRunning
        focus: true
        onEdited: text => {
            root.composerText = text;
            chat.draft = text;
            session.notifyTyping();
        }
        onSend: root.sendComposer()
        onCancelQuote: session.selectedQuote = null
        onPickAlbum: root.pickAlbum()
        onPasteFiles: files => root.addImageFiles(files, "paste")
        onAttachmentLimit: ToastStore.show(I18n.t("chat.imageLimitReached"))
        onPressImage: image => root.previewImage = image
    }

    // Pictures dropped anywhere on the chat are taken like a paste.
    DropArea {
        objectName: "chatDropArea"
        anchors.fill: parent
        enabled: !composer.disabled
        keys: ["text/uri-list"]
        onDropped: drop => {
            const files = composerImages.imageFiles(drop.urls);
            if (files.length > 0) {
                drop.accept(Qt.CopyAction);
                root.addImageFiles(files, "paste");
            }
        }
    }

    VoiceRecordOverlay {
        anchors.fill: parent
        recorder: voiceRecorder
        cancelling: voiceRecorder.isCancelling
    }
    MessageActionMenu {
        anchors.fill: parent
        target: session.actionTarget === undefined ? null : session.actionTarget
        onChosen: key => root.menuChosen(key)
        onDismissed: {
            session.closeActionTarget();
            composer.focusField();
        }
    }
    ImagePreviewModal {
        anchors.fill: parent
        image: root.previewImage
        onClosed: root.previewImage = null
    }
}
