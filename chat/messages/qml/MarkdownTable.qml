pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.ChatMessages

// A Markdown table: a 1-point border with radius 6, cells at least 84 wide with 8 by 5 padding, a
// rule under each row; wider than the bubble, it scrolls sideways.
Item {
    id: root

    property var block: ({})
    property MarkdownStyle style

    readonly property int columns: root.block.columns ?? 0
    readonly property var header: root.block.header ?? []
    readonly property var rows: root.block.rows ?? []
    readonly property var aligns: root.block.aligns ?? []
    // Every row, the header first.
    readonly property var allRows: {
        const out = [root.header];
        for (let i = 0; i < root.rows.length; ++i)
            out.push(root.rows[i]);
        return out;
    }
    // The width of each column: its widest cell, at least 84.
    property var columnWidths: []
    readonly property real tableWidth: root.columnWidths.reduce((sum, w) => sum + w, 0) + 2

    function measure(): void {
        const widths = [];
        for (let c = 0; c < root.columns; ++c)
            widths.push(84);
        for (let r = 0; r < rowRepeater.count; ++r) {
            // (Untyped: a cast to the inline row type gives null in this Qt version.)
            const row = rowRepeater.itemAt(r);
            if (!row)
                continue;
            for (let c = 0; c < root.columns; ++c) {
                const cell = row.cellAt(c);
                if (cell)
                    widths[c] = Math.max(widths[c], Math.ceil(cell.implicitWidth) + 16);
            }
        }
        root.columnWidths = widths;
    }

    objectName: "markdownTable"
    implicitWidth: root.tableWidth
    implicitHeight: frame.height

    Flickable {
        objectName: "markdownTableScroller"
        anchors.fill: parent
        clip: true
        contentWidth: root.tableWidth
        contentHeight: frame.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: frame

            width: root.tableWidth
            height: body.implicitHeight + 2
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: root.style ? root.style.ruleColor : Theme.palette.ink.s200

            Column {
                id: body

                x: 1
                y: 1

                Repeater {
                    id: rowRepeater

                    model: root.allRows

                    TableRow {}
                }
            }
        }
    }

    component TableRow: Item {
        id: tableRow

        required property var modelData
        required property int index

        // The cell's natural size (the shown text is as wide as its column).
        function cellAt(column: int): Text {
            const cell = cells.itemAt(column) as Item;
            return cell ? (cell.children[1] as Text) : null;
        }

        width: root.tableWidth - 2
        height: line.implicitHeight + (tableRow.index < root.allRows.length - 1 ? 1 : 0)

        Row {
            id: line

            Repeater {
                id: cells

                model: root.columns

                Item {
                    id: cell

                    required property int index

                    width: root.columnWidths[cell.index] ?? 84
                    implicitHeight: cellText.implicitHeight + 10
                    height: cell.implicitHeight

                    Text {
                        id: cellText

                        x: 8
                        y: 5
                        width: cell.width - 16
                        text: tableRow.modelData[cell.index] ?? ""
                        textFormat: Text.RichText
                        color: root.style ? root.style.textColor : Theme.color.textPrimary
                        font.pixelSize: Theme.fontSize.base
                        font.weight: tableRow.index === 0 ? Font.Bold : Font.Normal
                        lineHeight: 20
                        lineHeightMode: Text.FixedHeight
                        horizontalAlignment: root.aligns[cell.index] === "center" ? Text.AlignHCenter
                                             : root.aligns[cell.index] === "right" ? Text.AlignRight : Text.AlignLeft
                        onLinkActivated: link => MessageLinks.open(link)
                    }
                    Text {
                        visible: false
                        text: cellText.text
                        textFormat: Text.RichText
                        font: cellText.font
                        // Qt.callLater is a method of the Qt object, which qmllint cannot tell.
                        // qmllint disable
                        onImplicitWidthChanged: Qt.callLater(root.measure)
                        // qmllint enable
                    }
                }
            }
        }

        Rectangle {
            visible: tableRow.index < root.allRows.length - 1
            y: line.implicitHeight
            width: parent.width
            height: 1
            color: root.style ? root.style.ruleColor : Theme.palette.ink.s200
        }
    }

    // qmllint disable
    Component.onCompleted: Qt.callLater(root.measure)
    // qmllint enable
}
