pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.ChatList
import Kelo.Missions

// The Missions tab: the balance, an island selector when there are several islands, and one page of
// missions per island. Refreshes on focus and when the app becomes active while shown; F5 or Ctrl+R
// (and the Retry button) force one; Left and Right switch islands.
FocusScope {
    id: root

    // The route's parameters (none are used).
    required property var params
    // The screen's state; replaceable for tests.
    property MissionsController controller: ownController

    objectName: "missionsScreen"

    MissionsController {
        id: ownController
    }

    Component.onCompleted: {
        if (root.visible)
            root.controller.focused();
    }
    onVisibleChanged: {
        if (root.visible)
            root.controller.focused();
    }

    Connections {
        target: Qt.application

        function onStateChanged() {
            // qmllint disable
            const active = Qt.application.state === Qt.ApplicationActive;
            // qmllint enable
            if (root.visible && active)
                root.controller.focused();
        }
    }

    Shortcut {
        sequences: ["Ctrl+R", "F5"]
        enabled: root.visible
        onActivated: root.controller.forceRefresh()
    }

    Keys.onLeftPressed: root.controller.selectedIndex = root.controller.selectedIndex - 1
    Keys.onRightPressed: root.controller.selectedIndex = root.controller.selectedIndex + 1

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgListDeep
    }

    Item {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        Text {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.space.s5
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("missions.title")
            font.pixelSize: Theme.fontSize.xxl
            font.weight: Theme.weight.black
            color: Theme.color.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Rectangle {
            objectName: "missionsBalance"
            anchors.right: parent.right
            anchors.rightMargin: Theme.space.s5
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            width: balanceRow.implicitWidth + 2 * Theme.space.s3
            radius: Theme.radius.pill
            color: Theme.palette.violet.s100
            Accessible.role: Accessible.StaticText
            Accessible.name: balanceText.text

            Row {
                id: balanceRow

                anchors.centerIn: parent
                spacing: Theme.space.s1

                ShellIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    ribs: true
                }

                Text {
                    id: balanceText

                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.controller.balance === null || root.controller.balance === undefined ? "—"
                                                                                                    : String(root.controller.balance)
                    font.pixelSize: Theme.fontSize.base
                    font.weight: Theme.weight.black
                    color: Theme.palette.violet.s700
                }
            }
        }
    }

    ListView {
        id: selector

        objectName: "missionsSelector"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.leftMargin: Theme.space.s5
        height: root.controller.showSelector ? 72 : 0
        visible: root.controller.showSelector
        orientation: ListView.Horizontal
        spacing: Theme.space.s3
        clip: true
        model: root.controller.showSelector ? root.controller.pages : []

        delegate: Item {
            id: tile

            required property var modelData
            required property int index
            readonly property bool selected: tile.index === root.controller.selectedIndex

            width: 64
            height: 68
            objectName: "missionsIsland_" + tile.index
            Accessible.role: Accessible.Button
            Accessible.name: tile.modelData.title
            Accessible.selected: tile.selected
            Accessible.onPressAction: root.controller.selectedIndex = tile.index

            Rectangle {
                anchors.centerIn: tileAvatar
                width: 62
                height: 62
                radius: 20
                color: "transparent"
                border.width: tile.selected ? 3 : 0
                border.color: Theme.palette.violet.s500
            }

            Mascot {
                id: tileAvatar

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 4
                size: 56
                variant: AvatarRules.agentMascotVariant(tile.modelData.agentAvatar) ?? "pink"
            }

            Rectangle {
                visible: tile.modelData.badge > 0
                anchors.right: parent.right
                anchors.top: parent.top
                width: Math.max(18, badgeText.implicitWidth + 8)
                height: 18
                radius: 9
                color: Theme.color.danger

                Text {
                    id: badgeText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: String(tile.modelData.badge)
                    font.pixelSize: Theme.fontSize.xxs
                    font.weight: Theme.weight.bold
                    color: Theme.color.textOnAccent
                }
            }

            TapHandler {
                onTapped: root.controller.selectedIndex = tile.index
            }
        }
    }

    Item {
        id: body

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: selector.bottom
        anchors.bottom: parent.bottom

        Spinner {
            objectName: "missionsLoading"
            anchors.centerIn: parent
            visible: root.controller.body === "loading"
            size: 36
            color: Theme.palette.violet.s500
        }

        Column {
            objectName: "missionsError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.space.s6, 360)
            spacing: Theme.space.s4
            visible: root.controller.body === "error"

            Button {
                objectName: "missionsRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                block: false
                size: "md"
                label: I18n.t("common.retry")
                onClicked: root.controller.forceRefresh()
            }

            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("missions.loadErrorDesc")
                font.pixelSize: Theme.fontSize.sm
                color: Theme.color.textSecondary
            }
        }

        Column {
            objectName: "missionsEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.space.s6, 360)
            spacing: Theme.space.s3
            visible: root.controller.body === "empty"

            Mascot {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 72
                variant: "pink"
            }

            Repeater {
                model: I18n.t("missions.emptyNoIsland").split("\n")

                Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    required property int index

                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: modelData
                    font.pixelSize: index === 0 ? Theme.fontSize.md : Theme.fontSize.sm
                    font.weight: index === 0 ? Theme.weight.bold : Theme.weight.regular
                    color: index === 0 ? Theme.color.textPrimary : Theme.color.textSecondary
                }
            }
        }

        ListView {
            id: pager

            objectName: "missionsPager"
            anchors.fill: parent
            visible: root.controller.body === "pages"
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: Theme.reducedMotion ? 0 : 240
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: root.controller.body === "pages" ? root.controller.pages : []
            currentIndex: root.controller.selectedIndex
            onCurrentIndexChanged: root.controller.selectedIndex = pager.currentIndex

            delegate: MissionIslandPage {
                required property var modelData

                width: pager.width
                height: pager.height
                page: modelData
                refreshing: root.controller.refreshing
                onPullRefresh: root.controller.forceRefresh()
                onOpen: href => Router.push(href)
            }
        }
    }
}
