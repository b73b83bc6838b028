pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// The agent's first-meet card on a boarding pass (the kit's ticket shell): brand line and "checked
// in" stamp, the pair with their founding date, the entries, and the code and footer line.
TicketShell {
    id: root

    // The card's data (cardChoiceListData: { badge, heroImage, overline, title, description, items,
    // footerHint, ticket }). Named cardData: every Qt Quick item already has a `data` property.
    property var cardData: ({})
    // [{ name, avatarKey }]
    property var members: []
    // item => bool
    property var itemEnabled: item => false
    // The avatar picture for a member's avatarKey, when the host can resolve one.
    property var resolveAvatar: key => (typeof key === "string" && /^https?:\/\//i.test(key.trim())) ? key.trim() : ""

    signal itemPress(var item)

    readonly property var ticket: root.cardData && root.cardData.ticket ? root.cardData.ticket : null
    readonly property var items: root.cardData && Array.isArray(root.cardData.items) ? root.cardData.items : []
    readonly property var shownMembers: (Array.isArray(root.members) ? root.members : []).slice(0, 2)
    readonly property string foundedAt: root.ticket && typeof root.ticket.foundedAt === "string" ? root.ticket.foundedAt : ""
    readonly property bool showMemberLine: root.shownMembers.length > 0 || root.foundedAt !== ""
    readonly property string statusText: {
        const text = root.ticket && typeof root.ticket.statusText === "string" ? root.ticket.statusText.trim() : "";
        return text !== "" ? text : I18n.t("chat.card.checkedIn");
    }
    readonly property string description: root.cardData && typeof root.cardData.description === "string" ? root.cardData.description.trim() : ""
    readonly property var code: root.ticket && root.ticket.code && typeof root.ticket.code.value === "string" ? root.ticket.code : null
    readonly property string footerHint: {
        const hint = root.cardData && typeof root.cardData.footerHint === "string" ? root.cardData.footerHint.trim() : "";
        return hint !== "" ? hint : "MORE STOPS SOON";
    }
    readonly property real contentWidth: root.width - 2 * root.padding

    objectName: "firstMeetTicketCard"
    implicitWidth: 280
    bodySpacing: 8
    perforationColor: "#EDEAF1"

    topContent: [
        Item {
            width: parent.width
            height: Math.max(brand.implicitHeight, chip.height)

            Row {
                id: brand

                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "KELO"
                    color: Theme.palette.violet.s400
                    font.family: Theme.fontFamily.pixel
                    font.pixelSize: 9
                    font.letterSpacing: 2
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("chat.card.brand")
                    color: Theme.color.accent
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 3
                }
            }

            // The status chip stamps in after 300 ms.
            Rectangle {
                id: chip

                objectName: "ticketStatusChip"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: chipText.implicitWidth + 16
                height: 22
                radius: 11
                color: "#E5F7EE"
                border.width: 1
                border.color: "#BDEBD3"
                opacity: Theme.reducedMotion ? 1 : 0
                scale: Theme.reducedMotion ? 1 : 1.9

                Text {
                    id: chipText

                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.statusText
                    color: Theme.color.success
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }

                SequentialAnimation {
                    id: stamp

                    running: !Theme.reducedMotion
                    PauseAnimation {
                        duration: 300
                    }
                    ParallelAnimation {
                        NumberAnimation {
                            target: chip
                            property: "opacity"
                            to: 1
                            duration: 500
                            easing.type: Easing.BezierSpline
                            easing.bezierCurve: [0.2, 1.6, 0.4, 1, 1, 1]
                        }
                        NumberAnimation {
                            target: chip
                            property: "scale"
                            to: 1
                            duration: 500
                            easing.type: Easing.BezierSpline
                            easing.bezierCurve: [0.2, 1.6, 0.4, 1, 1, 1]
                        }
                    }
                }
                // Reduced motion switched on midway: jump to the end.
                Connections {
                    target: Theme
                    function onReducedMotionChanged(): void {
                        if (Theme.reducedMotion) {
                            stamp.stop();
                            chip.opacity = 1;
                            chip.scale = 1;
                        }
                    }
                }
            }
        },

        Row {
            objectName: "ticketMemberLine"
            visible: root.showMemberLine
            spacing: 10

            Item {
                visible: root.shownMembers.length > 0
                width: root.shownMembers.length > 1 ? 44 * 2 - 12 : 44
                height: 44

                Repeater {
                    model: root.shownMembers

                    Rectangle {
                        id: member

                        required property var modelData
                        required property int index
                        readonly property string memberName: typeof member.modelData.name === "string" ? member.modelData.name.trim() : ""

                        x: member.index * (44 - 12)
                        width: 44
                        height: 44
                        radius: 22
                        color: Theme.palette.violet.s100

                        Avatar {
                            anchors.fill: parent
                            anchors.margins: 2
                            size: 40
                            shape: "circle"
                            ring: "#ffffff"
                            ringWidth: 2
                            bg: Theme.palette.violet.s50
                            fg: Theme.palette.violet.s700
                            source: root.resolveAvatar(member.modelData.avatarKey)
                            name: member.memberName
                        }
                    }
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketMemberNames"
                    visible: root.shownMembers.length > 0
                    text: root.shownMembers.map(m => typeof m.name === "string" ? m.name.trim() : "").join(" × ")
                    color: Theme.color.textPrimary
                    font.pixelSize: 16 // 15.5 in the design; pixel sizes are whole
                    font.weight: Font.Black
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketFoundedAt"
                    visible: root.foundedAt !== ""
                    text: I18n.t("chat.card.foundedPrefix") + MessageRules.formatFoundedAt(root.foundedAt)
                    color: Theme.palette.violet.s600
                    font.pixelSize: Theme.fontSize.xs
                }
            }
        }
    ]
    bodyContent: [
        Text {
            textFormat: Text.PlainText
            objectName: "ticketDescription"
            visible: root.description !== ""
            width: parent.width
            text: root.description
            color: "#57516B"
            font.pixelSize: 13 // 12.5 in the design
            wrapMode: Text.Wrap
        },
        Repeater {
            model: root.items

            PressableScale {
                id: entry

                required property var modelData
                // (itemEnabled holds the host's function.)
                // qmllint disable
                readonly property bool usable: root.itemEnabled(entry.modelData) === true
                // qmllint enable

                objectName: "ticketItem"
                width: root.contentWidth
                disabled: !entry.usable
                opacity: entry.usable ? 1 : 0.45
                text: entry.modelData.title ?? ""
                onPress: root.itemPress(entry.modelData)

                implicitHeight: (entry.contentItem ? entry.contentItem.implicitHeight : 0) + 20
                leftPadding: 12
                rightPadding: 12
                background: Rectangle {
                    radius: 12
                    color: Theme.palette.ink.s50
                    border.width: 1
                    border.color: Theme.color.borderSubtle
                }
                contentItem: Row {
                    spacing: 8

                    Column {
                        width: parent.width - 8 - 18
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: typeof entry.modelData.title === "string" ? entry.modelData.title : ""
                            color: Theme.color.textPrimary
                            font.pixelSize: 14 // 13.5 in the design
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: typeof entry.modelData.subtitle === "string" && entry.modelData.subtitle !== ""
                            text: visible ? entry.modelData.subtitle : ""
                            color: "#8B86A0"
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron-right"
                        size: 18
                        color: Theme.color.textTertiary
                    }
                }
            }
        },
        DashedLine {
            width: parent.width
            color: "#EDEAF1"
        },
        Item {
            width: parent.width
            height: Math.max(codeRow.implicitHeight, hint.implicitHeight)

            Row {
                id: codeRow

                objectName: "ticketCode"
                visible: root.code !== null
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("chat.card.codePrefix")
                    color: "#8B86A0"
                    font.pixelSize: 11
                }
                Text {
                    id: codeValue

                    textFormat: Text.PlainText
                    readonly property bool used: root.code !== null && MessageRules.ticketCodeUsed(root.code.voided)

                    objectName: "ticketCodeValue"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.code !== null ? root.code.value : ""
                    color: codeValue.used ? "#B9B4CC" : Theme.color.textPrimary
                    font.family: Theme.fontFamily.pixel
                    font.pixelSize: 8
                    font.strikeout: codeValue.used
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ticketCodeUsed"
                    visible: codeValue.used
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("chat.card.codeVoided")
                    color: "#B9B4CC"
                    font.pixelSize: 11
                }
            }

            Text {
                id: hint

                textFormat: Text.PlainText
                objectName: "ticketFooterHint"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (codeRow.visible ? codeRow.implicitWidth + 8 : 0))
                horizontalAlignment: Text.AlignRight
                text: root.footerHint
                color: "#8B86A0"
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
    ]
}
