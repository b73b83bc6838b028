pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Gifts

// What the island's octopus received lately: the three newest gifts and a way to all of them, or the
// octopus waiting for its first meal. Until the first answer only the title shows; failures keep it so.
Rectangle {
    id: root

    property string spaceNo
    property string octopusAvatar

    objectName: "giftReceivedCard"
    implicitHeight: column.implicitHeight + 2 * Theme.space.s4
    radius: Theme.radius.card
    color: Theme.color.bgSurface

    GiftRecordsModel {
        id: records

        spaceNo: root.spaceNo
        pageSize: 3
    }

    Column {
        id: column

        x: Theme.space.s4
        y: Theme.space.s4
        width: root.width - 2 * Theme.space.s4
        spacing: Theme.space.s2

        Text {
            text: I18n.t("gift.receivedTitle")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize.base
            font.weight: Theme.weight.black
            color: Theme.color.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Column {
            visible: records.answered && records.records.length === 0
            width: parent.width
            spacing: Theme.space.s2

            FeedOctopus {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 64
                avatar: root.octopusAvatar
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.t("gift.emptyTitle")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.sm
                color: Theme.color.textSecondary
            }
        }

        Repeater {
            model: records.answered ? records.records : []

            GiftRecordRow {
                required property var modelData

                width: column.width
                record: modelData
            }
        }

        PressableScale {
            objectName: "giftViewAll"
            visible: records.answered && records.total > 3
            width: parent.width
            height: 36
            text: I18n.t("gift.viewAll", {
                "total": records.total
            })
            onClicked: Router.push("/gifts/" + encodeURIComponent(root.spaceNo))

            Text {
                anchors.centerIn: parent
                text: parent.text
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.sm
                font.weight: Theme.weight.bold
                color: Theme.color.accentText
            }
        }
    }
}
