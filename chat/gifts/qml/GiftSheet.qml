pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Shells
import Kelo.Gifts

// The gift sheet over an island's group chat: the balance, one tile per food, and either the pause
// notice, the shortfall notice (with the way to Missions) or the send button. Arrow keys move between
// foods, Enter sends, Escape closes.
BottomSheet {
    id: root

    property string spaceNo
    property alias controller: sheet

    signal sent
    signal openMissions

    onVisibleChanged: {
        if (root.visible)
            sheet.opened();
    }

    GiftSheetController {
        id: sheet

        spaceNo: root.spaceNo
        active: root.visible
        onSent: root.sent()
        onCloseRequested: root.close()
        onOpenMissions: root.openMissions()
    }

    Column {
        id: body

        objectName: "giftSheet"
        width: parent ? parent.width : 0
        padding: Theme.space.s5
        spacing: Theme.space.s4
        focus: true
        Keys.onReturnPressed: sheet.send()
        Keys.onEnterPressed: sheet.send()
        Keys.onLeftPressed: body.step(-1)
        Keys.onRightPressed: body.step(1)

        function step(delta) {
            const skus = GiftStore.skus;
            if (skus.length === 0)
                return;
            let at = -1;
            for (let i = 0; i < skus.length; ++i)
                if (skus[i].code === sheet.selectedCode)
                    at = i;
            at = at < 0 ? 0 : Math.max(0, Math.min(skus.length - 1, at + delta));
            sheet.select(skus[at].code);
        }

        Item {
            width: body.width - 2 * body.padding
            height: 36

            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("gift.sheetTitle")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.lg
                font.weight: Theme.weight.black
                color: Theme.color.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Rectangle {
                objectName: "giftBalance"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 30
                width: chip.implicitWidth + 2 * Theme.space.s3
                radius: Theme.radius.pill
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: Theme.palette.violet.s500
                    }
                    GradientStop {
                        position: 1
                        color: Theme.palette.violet.s600
                    }
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: balanceText.text

                Row {
                    id: chip

                    anchors.centerIn: parent
                    spacing: 4

                    ShellIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        ribs: true
                        stroke: Theme.palette.white
                    }

                    Text {
                        id: balanceText

                        anchors.verticalCenter: parent.verticalCenter
                        text: WalletStore.balance === null || WalletStore.balance === undefined ? "—" : String(WalletStore.balance)
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontSize.sm
                        font.weight: Theme.weight.black
                        color: Theme.color.textOnAccent
                    }
                }
            }
        }

        Row {
            id: tiles

            width: body.width - 2 * body.padding
            spacing: 10

            Repeater {
                model: GiftStore.skus

                Rectangle {
                    id: tile

                    required property var modelData
                    readonly property bool selected: sheet.selectedCode === tile.modelData.code

                    objectName: "giftTile_" + tile.modelData.code
                    width: (tiles.width - 10 * (GiftStore.skus.length - 1)) / Math.max(1, GiftStore.skus.length)
                    height: 132
                    radius: Theme.radius.lg
                    color: tile.selected ? Theme.palette.violet.s50 : Theme.color.bgSurface
                    border.width: tile.selected ? 2 : 1
                    border.color: tile.selected ? Theme.color.accent : Theme.color.borderSubtle
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: GiftRules.skuName(tile.modelData) + ", " + tile.modelData.priceShells
                    Accessible.checkable: true
                    Accessible.checked: tile.selected
                    Accessible.onPressAction: sheet.select(tile.modelData.code)

                    Column {
                        anchors.centerIn: parent
                        spacing: 6

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 60
                            height: 60
                            radius: 12
                            color: GiftRules.foodTileBg(tile.modelData.code)

                            Image {
                                anchors.fill: parent
                                anchors.margins: 8
                                sourceSize.width: 88
                                sourceSize.height: 88
                                fillMode: Image.PreserveAspectFit
                                source: GiftRules.foodImage(tile.modelData.code)
                            }
                        }

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: GiftRules.skuName(tile.modelData)
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontSize.sm
                            font.weight: Theme.weight.bold
                            color: Theme.color.textPrimary
                        }

                        GiftShellAmount {
                            anchors.horizontalCenter: parent.horizontalCenter
                            amount: tile.modelData.priceShells
                        }
                    }

                    Rectangle {
                        visible: tile.selected
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 6
                        width: 18
                        height: 18
                        radius: 9
                        color: Theme.color.accent

                        Icon {
                            anchors.centerIn: parent
                            size: 12
                            name: "check"
                            color: Theme.color.textOnAccent
                            strokeWidth: 3
                        }
                    }

                    TapHandler {
                        onTapped: sheet.select(tile.modelData.code)
                    }
                }
            }
        }

        Rectangle {
            objectName: "giftCooldownNotice"
            visible: sheet.notice === "cooldown"
            width: body.width - 2 * body.padding
            height: 50
            radius: Theme.radius.lg
            color: Theme.palette.honey.s50
            border.color: Theme.palette.honey.s300

            Text {
                anchors.fill: parent
                anchors.margins: Theme.space.s3
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sheet.notice === "cooldown" ? sheet.noticeText : ""
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize.sm
                font.weight: Theme.weight.bold
                color: Theme.palette.honey.s700
            }
        }

        Rectangle {
            objectName: "giftShortfallNotice"
            visible: sheet.notice === "shortfall"
            width: body.width - 2 * body.padding
            height: shortfall.implicitHeight + 2 * Theme.space.s3
            radius: Theme.radius.lg
            color: Theme.palette.strawberry.s50
            border.color: Theme.palette.strawberry.s300

            Column {
                id: shortfall

                anchors.centerIn: parent
                width: parent.width - 2 * Theme.space.s3
                spacing: Theme.space.s2

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: sheet.notice === "shortfall" ? sheet.noticeText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Theme.weight.bold
                    color: Theme.palette.strawberry.s600
                }

                Button {
                    objectName: "giftEarnShells"
                    anchors.horizontalCenter: parent.horizontalCenter
                    block: false
                    size: "sm"
                    variant: "secondary"
                    label: I18n.t("gift.earnShellsCta")
                    onClicked: sheet.earnShells()
                }
            }
        }

        Button {
            objectName: "giftSend"
            visible: sheet.notice === ""
            width: body.width - 2 * body.padding
            label: sheet.sendLabel
            disabled: !sheet.canSend
            busy: sheet.sending
            onClicked: sheet.send()
        }

        Text {
            width: body.width - 2 * body.padding
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("gift.sheetFootnote")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize.xs
            color: Theme.color.textTertiary
        }
    }
}
