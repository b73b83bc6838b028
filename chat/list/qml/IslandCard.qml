pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui as Ui
import Kelo.ChatList

// One island: the group row and, when the island has one, the private row with its agent.
Rectangle {
    id: root

    required property ConversationListController controller
    required property int index
    required property string spaceNo
    required property string conversationId
    required property string displayName
    required property int unreadCount
    required property var lastMessagePreview
    required property var members
    required property var pendingPartnerAvatar
    required property var directAi
    required property bool waiting

    readonly property bool hasPrivate: root.directAi !== null && root.directAi !== undefined

    // A row reached from the keyboard scrolls into view.
    function showRow(focused: bool) {
        if (focused && root.ListView.view)
            root.ListView.view.positionViewAtIndex(root.index, ListView.Contain);
    }

    implicitHeight: column.implicitHeight + 2
    color: Ui.Theme.color.bgSurface
    radius: Ui.Theme.radius.card
    border.width: 1
    border.color: Ui.Theme.color.borderIslandCard

    Column {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1

        ConversationRow {
            objectName: "groupRow"
            width: column.width
            title: root.controller.groupTitle(root.displayName)
            waiting: root.waiting
            line: root.controller.previewLine(root.lastMessagePreview, root.controller.drafts[root.conversationId]
                                              || "", "group")
            badge: root.controller.badgeText(root.unreadCount)
            selected: root.controller.services !== null && root.controller.services.openChatId === root.conversationId
            onPress: root.controller.openGroup(root.conversationId)
            onActiveFocusChanged: root.showRow(activeFocus)

            GroupAvatar {
                members: root.members
                pendingPartnerAvatar: root.pendingPartnerAvatar
                selfCostumeEntry: AvatarRules.costumeEntry(root.spaceNo, "me", AvatarRules.costumeRevision)
                size: 48
            }
        }

        Rectangle {
            visible: root.hasPrivate
            x: Ui.Theme.space.s4
            width: column.width - 2 * Ui.Theme.space.s4
            height: 1
            color: Ui.Theme.color.borderSubtle
        }

        ConversationRow {
            objectName: "privateRow"
            visible: root.hasPrivate
            width: column.width
            title: root.controller.privateTitle(root.members)
            line: root.hasPrivate ? root.controller.previewLine(root.directAi.lastMessagePreview,
                                                                root.controller.drafts[root.directAi.conversationId]
                                                                || "", "private") : ({
                                                                                         "draft": false,
                                                                                         "text": ""
                                                                                     })
            badge: root.hasPrivate ? root.controller.badgeText(root.directAi.unreadCount || 0) : ""
            selected: root.hasPrivate && root.controller.services !== null
                      && root.controller.services.openChatId === root.directAi.conversationId
            onPress: root.controller.openPrivate(root.directAi.conversationId)
            onActiveFocusChanged: root.showRow(activeFocus)

            Avatar {
                kind: "ai"
                size: 48
                name: root.controller.privateTitle(root.members)
                avatar: AvatarRules.costumeAvatar(root.spaceNo, "ai", root.controller.agentAvatar(root.members),
                                                  AvatarRules.costumeRevision)
            }
        }
    }
}
