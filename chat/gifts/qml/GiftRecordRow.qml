pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Gifts

// One received gift: the food on its tile, who sent what, how long ago, and the price.
Item {
    id: root

    required property var record
    readonly property string sender: (root.record.fromDisplayName ?? "").trim()
    readonly property string line: (root.sender !== "" ? root.sender : I18n.t("gift.senderFallback"))
        + I18n.t("gift.recordLine", {
            "name": GiftRules.skuName(root.record)
        })

    objectName: "giftRecord_" + root.record.id
    height: 58
    Accessible.role: Accessible.ListItem
    Accessible.name: root.line + ", " + GiftRules.timeText(root.record.createdAt)

    Rectangle {
        id: food

        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38
        radius: 11
        color: GiftRules.foodTileBg(root.record.skuCode)

        Image {
            anchors.fill: parent
            anchors.margins: 5
            sourceSize.width: 56
            sourceSize.height: 56
            fillMode: Image.PreserveAspectFit
            source: GiftRules.foodImage(root.record.skuCode)
        }
    }

    Column {
        anchors.left: food.right
        anchors.leftMargin: Theme.space.s3
        anchors.right: price.left
        anchors.rightMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            width: parent.width

            Text {
                id: senderText

                width: Math.min(implicitWidth, parent.width * 0.6)
                text: root.sender !== "" ? root.sender : I18n.t("gift.senderFallback")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSize.sm
                font.weight: Theme.weight.bold
                color: Theme.color.textPrimary
            }

            Text {
                // On the name's baseline: the bold name and the rest may come from different faces.
                anchors.baseline: senderText.baseline
                width: parent.width - senderText.width
                text: I18n.t("gift.recordLine", {
                    "name": GiftRules.skuName(root.record)
                })
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSize.sm
                color: Theme.color.textPrimary
            }
        }

        Text {
            text: GiftRules.timeText(root.record.createdAt)
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize.xxs
            color: Theme.palette.ink.s400
        }
    }

    GiftShellAmount {
        id: price

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        amount: root.record.priceShells
    }
}
