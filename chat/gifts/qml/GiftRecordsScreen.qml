pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Gifts

// Every gift an island received, newest first, 30 a page; the next page loads as the list nears its end.
FocusScope {
    id: root

    required property var params
    readonly property string spaceNo: String(root.params.spaceNo ?? "")

    objectName: "giftRecordsScreen"

    GiftRecordsModel {
        id: records

        spaceNo: root.spaceNo
        pageSize: 30
    }

    Shortcut {
        sequences: ["Ctrl+R", "F5"]
        enabled: root.visible
        onActivated: records.reload()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bgListDeep
    }

    Item {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        height: 56

        IconButton {
            testID: "giftRecordsBack"
            anchors.left: parent.left
            anchors.leftMargin: Theme.space.s2
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: I18n.t("chat.headerBack")
            onPress: Router.back()

            Icon {
                anchors.centerIn: parent
                name: "chevron-left"
                size: 22
            }
        }

        Column {
            anchors.centerIn: parent

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.t("gift.receivedTitle")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.md
                font.weight: Theme.weight.black
                color: Theme.color.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: records.total > 0
                text: I18n.t("gift.recordsCount", {
                    "total": records.total
                })
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.xs
                color: Theme.color.textSecondary
            }
        }
    }

    Text {
        objectName: "giftRecordsEmpty"
        anchors.centerIn: parent
        visible: records.answered && records.records.length === 0 && !records.loading
        text: I18n.t("gift.emptyTitle")
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontSize.sm
        color: Theme.color.textSecondary
    }

    Shadow {
        anchors.fill: card
        cornerRadius: card.radius
        token: Theme.shadows.md
        visible: card.visible
    }

    Rectangle {
        id: card

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: Theme.space.s4
        height: Math.min(list.contentHeight + loadingRow.height + 2 * Theme.space.s2, root.height - header.height - 2 * Theme.space.s4)
        visible: records.records.length > 0
        radius: 18
        color: Theme.color.bgSurface

        ListView {
            id: list

            objectName: "giftRecordsList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: loadingRow.top
            anchors.margins: Theme.space.s2
            anchors.leftMargin: Theme.space.s4
            anchors.rightMargin: Theme.space.s4
            clip: true
            focus: true
            activeFocusOnTab: true
            model: records.records
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: list.maybeLoadMore()
            onHeightChanged: list.maybeLoadMore()

            function maybeLoadMore() {
                const remaining = list.contentHeight - (list.contentY + list.height);
                if (remaining < list.height * 0.3)
                    records.loadMore();
            }

            delegate: GiftRecordRow {
                required property var modelData

                width: list.width
                record: modelData
            }
        }

        // Below the rows while the next page loads.
        Item {
            id: loadingRow

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: records.loading ? 40 : 0

            Spinner {
                anchors.centerIn: parent
                visible: records.loading
                size: 20
                color: Theme.palette.violet.s500
            }
        }
    }
}
