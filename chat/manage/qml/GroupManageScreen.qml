pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.ChatList as ChatList
import Kelo.ChatManage

// The settings of an island's group (route "/group/[conversationId]"): the members, the invite while
// the partner has not joined, the group's name and the user's nickname, reminders, the private chat
// with the octopus, report and block, and leaving.
FocusScope {
    id: root

    required property var params
    readonly property string conversationId: root.params && root.params.conversationId ? String(
                                                                                              root.params.conversationId) : ""
    readonly property var agentAvatar: ChatList.AvatarRules.costumeAvatar(island.spaceNo, "ai", island.agentAvatar,
                                                                          ChatList.AvatarRules.costumeRevision)
    readonly property bool guardShown: LaunchStore.islandGuardEnabled && !island.waiting && island.hasPartner
    readonly property string groupName: island.displayName.trim()

    function nameOf(user: var, fallback: string): string {
        const name = user && typeof user.displayName === "string" ? user.displayName.trim() : "";
        return name !== "" ? name : fallback;
    }
    function openCostume() {
        if (island.spaceNo === "")
            return;
        const value = typeof root.agentAvatar === "string" && ChatList.AvatarRules.isCostumeValue(root.agentAvatar)
                    ? root.agentAvatar : "";
        Router.push("/costume?spaceNo=" + encodeURIComponent(island.spaceNo) + "&target=ai" + (value !== ""
                    ? "&initial=" + encodeURIComponent(value) : ""));
    }
    function share() {
        if (island.inviteCode !== "")
            IslandManageServices.shareInvite(island.inviteCode);
    }
    function confirmLeave() {
        if (island.leaving)
            return;
        AlertDialogStore.show({
                                  "title": I18n.t("group.leaveConfirmTitle"),
                                  "message": root.leaveNote(),
                                  "buttons": [{
                                          "text": I18n.t("common.cancel"),
                                          "style": "cancel"
                                      }, {
                                          "text": I18n.t("group.leaveConfirmYes"),
                                          "style": "destructive",
                                          "onPress": () => island.leave()
                                      }]
                              });
    }
    function confirmReport() {
        if (island.reporting)
            return;
        AlertDialogStore.show({
                                  "title": I18n.t("group.guardReportTitle"),
                                  "message": I18n.t("group.guardReportBody"),
                                  "buttons": [{
                                          "text": I18n.t("common.cancel"),
                                          "style": "cancel"
                                      }, {
                                          "text": I18n.t("group.guardReportYes"),
                                          "style": "destructive",
                                          "onPress": () => island.report()
                                      }]
                              });
    }
    function confirmBlock() {
        if (island.leaving)
            return;
        AlertDialogStore.show({
                                  "title": I18n.t("group.guardBlockTitle"),
                                  "message": I18n.t("group.guardBlockBody"),
                                  "buttons": [{
                                          "text": I18n.t("common.cancel"),
                                          "style": "cancel"
                                      }, {
                                          "text": I18n.t("group.guardBlockYes"),
                                          "style": "destructive",
                                          "onPress": () => island.block()
                                      }]
                              });
    }
    function leaveNote(): string {
        return island.waiting ? I18n.t("group.leaveNoteWaiting") : I18n.t("group.leaveNoteMatched");
    }

    IslandManageController {
        id: island

        services: IslandManageServices
        conversationId: root.conversationId
        mode: "group"
        onFieldSaved: {
            nameSheet.succeed();
            nicknameSheet.succeed();
        }
        onFieldFailed: {
            if (nameSheet.visible)
                nameSheet.fail();
            if (nicknameSheet.visible)
                nicknameSheet.fail();
        }
        onDmOpened: id => {
            dmSheet.visible = false;
            Router.push("/chat/dm/" + id);
        }
        onDmFailed: {
            dmSheet.visible = false;
            AlertDialogStore.showAlert(I18n.t("group.privateChatFailed"));
        }
        onLeft: Router.resetStackToList("/")
        onLeaveFailed: AlertDialogStore.showAlert("", I18n.t("group.leaveFailed"))
        onReported: ToastStore.show(I18n.t("group.guardReportDone"))
        onReportFailed: AlertDialogStore.showAlert(I18n.t("group.guardReportFailed"))
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgApp
    }

    ManageHeader {
        id: header

        width: parent.width
        title: I18n.t("group.manageTitle")
        waiting: island.waiting
        onBack: Router.back()
    }

    Flickable {
        id: page

        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: body.implicitHeight + Theme.space.s8
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body

            width: Math.min(page.width - 2 * Theme.space.s4, 560)
            x: (page.width - body.width) / 2
            spacing: Theme.space.s3

            ManageCard {
                objectName: "membersCard"
                width: body.width

                Flow {
                    width: parent.width
                    spacing: Theme.space.s2

                    Repeater {
                        model: island.users

                        delegate: MemberCell {
                            id: memberCell

                            required property var modelData
                            required property int index

                            objectName: "memberCell-" + memberCell.index
                            label: root.nameOf(memberCell.modelData, I18n.t("group.memberFallback"))

                            UserAvatarCircle {
                                avatar: memberCell.index === 0
                                        ? ChatList.AvatarRules.costumeAvatar(island.spaceNo, "me", memberCell.modelData.avatar, ChatList.AvatarRules.costumeRevision)
                                        : memberCell.modelData.avatar
                            }
                        }
                    }
                    MemberCell {
                        objectName: "inviteTaCell"
                        visible: island.waiting
                        label: I18n.t("group.inviteTa")
                        editable: island.inviteCode !== ""
                        onPress: root.share()

                        DashedCircle {
                            anchors.fill: parent
                        }
                    }
                    MemberCell {
                        objectName: "agentCell"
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
                objectName: "inviteCard"
                visible: island.waiting && island.inviteCode !== ""
                width: body.width

                SettingRow {
                    objectName: "inviteCodeRow"
                    width: parent.width
                    label: I18n.t("group.inviteCode")
                    note: I18n.t("group.share")
                    onPress: root.share()
                    Accessible.description: island.inviteCode

                    PixelCode {
                        objectName: "inviteCodeText"
                        anchors.centerIn: parent
                        code: island.inviteCode
                        size: 18
                        font.letterSpacing: 4
                    }
                }
            }

            Loader {
                objectName: "giftsCardHost"
                width: body.width
                active: island.spaceNo !== "" && String(IslandManageServices.giftsCardUrl) !== ""
                visible: active
                source: active ? IslandManageServices.giftsCardUrl : ""
                onLoaded: {
                    if (item.hasOwnProperty("spaceNo"))
                        item.spaceNo = Qt.binding(() => island.spaceNo);
                    if (item.hasOwnProperty("octopusAvatar"))
                        item.octopusAvatar = Qt.binding(() => typeof root.agentAvatar === "string" ? root.agentAvatar : "");
                }
            }

            ManageCard {
                objectName: "settingsCard"
                width: body.width

                SettingRow {
                    objectName: "groupNameRow"
                    width: parent.width
                    label: I18n.t("group.rowGroupName")
                    value: root.groupName !== "" ? root.groupName : I18n.t("chat.groupTitle")
                    onPress: nameSheet.visible = true
                }
                SettingRow {
                    objectName: "nicknameRow"
                    width: parent.width
                    label: I18n.t("group.rowMyNickname")
                    value: island.myName.trim() !== "" ? island.myName.trim() : I18n.t("me.noNickname")
                    onPress: nicknameSheet.visible = true
                }
            }

            ManageCard {
                width: body.width

                SettingRow {
                    objectName: "remindersRow"
                    width: parent.width
                    label: I18n.t("reminder.entryRow")
                    onPress: Router.push("/reminders/" + root.conversationId)
                }
                SettingRow {
                    objectName: "privateChatRow"
                    width: parent.width
                    label: I18n.t("group.rowPrivateChat")
                    note: I18n.t("group.privateChatNote")
                    onPress: {
                        if (island.directAiId !== "")
                            Router.push("/chat/dm/" + island.directAiId);
                        else
                            dmSheet.visible = true;
                    }
                }
            }

            ManageCard {
                objectName: "guardCard"
                visible: root.guardShown
                width: body.width

                SettingRow {
                    objectName: "reportRow"
                    width: parent.width
                    label: I18n.t("group.guardReportRow")
                    onPress: root.confirmReport()
                }
                SettingRow {
                    objectName: "blockRow"
                    width: parent.width
                    label: I18n.t("group.guardBlockRow")
                    labelColor: Theme.color.danger
                    onPress: root.confirmBlock()
                }
            }

            Item {
                width: body.width
                height: Theme.space.s2
            }
            Button {
                objectName: "leaveButton"
                width: body.width
                variant: "danger-outline"
                label: I18n.t("group.leave")
                busy: island.leaving
                onPress: root.confirmLeave()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "leaveNote"
                width: body.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.leaveNote()
                font.pixelSize: Theme.fontSize.xs
                color: Theme.color.textTertiary
            }
        }
    }

    FieldEditSheet {
        id: nameSheet

        objectName: "groupNameSheet"
        title: I18n.t("group.rowGroupName")
        initialValue: island.displayName
        maxLength: ManageRules.groupNameMaxLength
        onClose: nameSheet.visible = false
        onSubmit: value => island.saveGroupName(value)
    }
    FieldEditSheet {
        id: nicknameSheet

        objectName: "nicknameSheet"
        title: I18n.t("group.rowMyNickname")
        hint: I18n.t("group.nicknameHint")
        initialValue: island.myName
        maxLength: ManageRules.nicknameMaxLength
        onClose: nicknameSheet.visible = false
        onSubmit: value => island.saveNickname(value)
    }
    DmCreateConfirmSheet {
        id: dmSheet

        objectName: "dmCreateSheet"
        agentAvatar: root.agentAvatar
        busy: island.creatingDm
        onClose: {
            if (!island.creatingDm)
                dmSheet.visible = false;
        }
        onConfirm: island.createDm()
    }
}
