pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatList as ChatList

// The chat's header: back, the conversation's picture, its title and a subtitle (the connection
// status of a group, "Waiting" for a group whose partner has not joined, the private note of a
// private chat), and the button to the conversation's settings.
Rectangle {
    id: root

    property bool isPrivate: false
    property bool waiting: false
    property string title
    property string phase: "loading"
    property string wsStatus
    // The island's members (a group's picture) and the agent's avatar value (a private chat's).
    property var members: []
    property var agentAvatar: null
    // This device's saved costume for the user ({ v, base }) or null.
    property var selfCostumeEntry: null
    property string agentName

    signal back
    signal openSettings

    objectName: "chatHeader"
    implicitHeight: 56
    color: Theme.color.bgSurface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color.borderSubtle
    }

    IconButton {
        id: backButton

        testID: "chatBack"
        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: I18n.t("chat.headerBack")
        onPress: root.back()

        Icon {
            anchors.centerIn: parent
            name: "chevron-left"
        }
    }
    Item {
        id: picture

        anchors.left: backButton.right
        anchors.leftMargin: Theme.space.s1
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38

        ChatList.GroupAvatar {
            objectName: "chatHeaderGroupAvatar"
            visible: !root.isPrivate
            size: 38
            members: root.members
            selfCostumeEntry: root.selfCostumeEntry
        }
        ChatList.Avatar {
            objectName: "chatHeaderAgentAvatar"
            visible: root.isPrivate
            kind: "ai"
            size: 38
            avatar: root.agentAvatar
            name: root.agentName
        }
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: Theme.space.s3
        anchors.right: moreButton.left
        anchors.rightMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            textFormat: Text.PlainText
            objectName: "chatTitle"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
        Row {
            objectName: "chatSubtitle"
            spacing: Theme.space.s1

            Rectangle {
                visible: root.waiting && !root.isPrivate
                width: waitingText.implicitWidth + 10
                height: 16
                radius: 8
                color: Theme.palette.honey.s100

                Text {
                    id: waitingText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: I18n.t("chat.waitingBadge")
                    font.pixelSize: Theme.fontSize.xxs
                    color: Theme.palette.honey.s700
                }
            }
            Rectangle {
                objectName: "chatStatusDot"
                visible: !root.isPrivate && !root.waiting && root.wsStatus === "ready"
                width: 6
                height: 6
                radius: 3
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.color.success
            }
            Text {
                textFormat: Text.PlainText
                objectName: "chatSubtitleText"
                // Read out like the title: the connection state is news to someone who cannot see it.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: {
                    if (root.isPrivate)
                        return I18n.t("chat.dmHeaderSubtitle");
                    if (root.waiting)
                        return I18n.t("chat.waitingSubtitle");
                    if (root.wsStatus === "ready")
                        return I18n.t("chat.statusReady");
                    if (root.phase === "ready")
                        return I18n.t("chat.statusPolling");
                    return I18n.t("chat.statusConnecting");
                }
                font.pixelSize: Theme.fontSize.xs
                color: Theme.color.textSecondary
            }
        }
    }
    IconButton {
        id: moreButton

        testID: "chatSettings"
        anchors.right: parent.right
        anchors.rightMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: I18n.t("chat.groupInfo")
        onPress: root.openSettings()

        Icon {
            anchors.centerIn: parent
            name: "ellipsis"
        }
    }
}
