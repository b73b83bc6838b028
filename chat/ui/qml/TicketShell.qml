pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A boarding ticket's shape: a white card whose top part and body are joined by a perforation (a
// half-circle notch on each edge in `notchColor`, the colour behind the card, and a dashed line).
// Children given to `topContent` and `bodyContent` are stacked in their part; the stripe runs along
// the top edge.
Rectangle {
    id: root

    property alias topContent: topColumn.data
    property alias bodyContent: bodyColumn.data
    property color notchColor: Theme.color.bgApp
    property real notchSize: 18
    property real padding: 16
    property alias stripe: stripe
    // Space between the top part and the perforation, and between the perforation and the body.
    property real perforationGap: 10
    property color perforationColor: Theme.color.borderSubtle
    property real bodySpacing: Theme.space.s3
    readonly property real perforationY: topColumn.y + topColumn.height + root.perforationGap

    implicitWidth: 300
    implicitHeight: bodyColumn.y + bodyColumn.height + root.padding
    radius: Theme.radius.card
    color: Theme.color.bgSurface
    border.width: 1
    border.color: Theme.color.borderSubtle

    TicketStripe {
        id: stripe

        objectName: "ticketStripe"
        x: root.padding
        y: 0
        width: root.width - 2 * root.padding
    }

    Column {
        id: topColumn

        x: root.padding
        y: stripe.height + 12
        width: root.width - 2 * root.padding
        spacing: Theme.space.s3
    }

    Rectangle {
        objectName: "ticketNotchLeft"
        x: -root.notchSize / 2
        y: root.perforationY - root.notchSize / 2
        width: root.notchSize
        height: root.notchSize
        radius: root.notchSize / 2
        color: root.notchColor
    }
    Rectangle {
        objectName: "ticketNotchRight"
        x: root.width - root.notchSize / 2
        y: root.perforationY - root.notchSize / 2
        width: root.notchSize
        height: root.notchSize
        radius: root.notchSize / 2
        color: root.notchColor
    }
    DashedLine {
        objectName: "ticketPerforation"
        x: root.notchSize / 2 + 5
        y: root.perforationY - height / 2
        width: root.width - root.notchSize - 10
        color: root.perforationColor
    }

    Column {
        id: bodyColumn

        x: root.padding
        y: root.perforationY + root.perforationGap
        width: root.width - 2 * root.padding
        spacing: root.bodySpacing
    }
}
