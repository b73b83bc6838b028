pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatList as ChatList

// Asks before creating the private chat with the island's octopus.
BottomSheet {
    id: root

    property var agentAvatar: null
    property bool busy: false

    signal confirm

    Item {
        width: parent.width
        height: 72 + Theme.space.s3

        ChatList.Avatar {
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "ai"
            size: 72
            avatar: root.agentAvatar
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "dmCreateTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t("group.dmCreateTitle")
        font.pixelSize: Theme.fontSize.lg
        font.weight: Font.DemiBold
        color: Theme.color.textPrimary
    }
    Text {
        width: parent.width
        topPadding: Theme.space.s2
        bottomPadding: Theme.space.s5
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        // Our own dictionary texts, escaped, with the middle part emphasised.
        textFormat: Text.StyledText
        text: root.escaped(I18n.t("group.dmCreateBodyPre")) + "<b>" + root.escaped(I18n.t("group.dmCreateBodyStrong"))
              + "</b>" + root.escaped(I18n.t("group.dmCreateBodyPost"))
        font.pixelSize: Theme.fontSize.sm
        color: Theme.color.textSecondary
        Accessible.name: I18n.t("group.dmCreateBodyPre") + I18n.t("group.dmCreateBodyStrong") + I18n.t(
                             "group.dmCreateBodyPost")
    }
    Button {
        objectName: "dmCreateConfirm"
        width: parent.width
        label: I18n.t("group.dmCreateConfirm")
        busy: root.busy
        onPress: root.confirm()
    }
    Button {
        objectName: "dmCreateCancel"
        width: parent.width
        variant: "ghost"
        label: I18n.t("group.dmCreateCancel")
        disabled: root.busy
        onPress: root.close()
    }

    function escaped(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }
}
