pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.ChatList as ChatList
import Kelo.ChatManage

// The settings of the user's private chat with the island's octopus (route "/dm/[conversationId]"):
// the two parties and reminders.
FocusScope {
    id: root

    required property var params
    readonly property string conversationId: root.params && root.params.conversationId ? String(
                                                                                              root.params.conversationId) : ""
    readonly property var agentAvatar: ChatList.AvatarRules.costumeAvatar(island.spaceNo, "ai", island.agentAvatar,
                                                                          ChatList.AvatarRules.costumeRevision)
    readonly property var me: island.users.length > 0 ? island.users[0] : null

    function openCostume() {
        if (island.spaceNo === "")
            return;
        const value = typeof root.agentAvatar === "string" && ChatList.AvatarRules.isCostumeValue(root.agentAvatar)
                    ? root.agentAvatar : "";
        Router.push("/costume?spaceNo=" + encodeURIComponent(island.spaceNo) + "&target=ai" + (value !== ""
                    ? "&initial=" + encodeURIComponent(value) : ""));
    }

    IslandManageController {
        id: island

        services: IslandManageServices
        conversationId: root.conversationId
        mode: "dm"
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgApp
    }

    ManageHeader {
        id: header

        width: parent.width
        title: I18n.t("chat.dmManageTitle")
        onBack: Router.back()
    }

    Column {
        id: body

        anchors.top: header.bottom
        width: Math.min(parent.width - 2 * Theme.space.s4, 560)
        x: (parent.width - body.width) / 2
        spacing: Theme.space.s3

        ManageCard {
            objectName: "dmMembersCard"
            width: body.width

            Row {
                spacing: Theme.space.s2

                MemberCell {
                    objectName: "dmUserCell"
                    label: {
                        const name = root.me && typeof root.me.displayName === "string" ? root.me.displayName.trim() : "";
                        return name !== "" ? name : I18n.t("group.memberFallback");
                    }

                    UserAvatarCircle {
                        avatar: ChatList.AvatarRules.costumeAvatar(island.spaceNo, "me", root.me ? root.me.avatar : null,
                                                                   ChatList.AvatarRules.costumeRevision)
                    }
                }
                MemberCell {
                    objectName: "dmAgentCell"
                    label: island.agentName.trim() !== "" ? island.agentName.trim() : I18n.t("group.mascotName")
                    editable: island.spaceNo !== ""
                    onPress: root.openCostume()

                    ChatList.Avatar {
                        kind: "ai"
                        size: 56
                        name: island.agentName
                        avatar: root.agentAvatar
                    }
                }
            }
        }

        ManageCard {
            width: body.width

            SettingRow {
                objectName: "dmRenameRow"
                width: parent.width
                label: I18n.t("chat.dmActionRename")
                onPress: ToastStore.show(I18n.t("chat.dmActionRenameTodo"))
            }
            SettingRow {
                objectName: "dmRemindersRow"
                width: parent.width
                label: I18n.t("reminder.entryRow")
                onPress: Router.push("/reminders/" + root.conversationId)
            }
        }
    }
}
