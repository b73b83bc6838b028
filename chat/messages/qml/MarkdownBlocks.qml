import QtQuick
import Kelo.Ui
import Kelo.ChatMessages

// A list of Markdown blocks, one under the other. Quotes and list items hold blocks of their own and
// load this component again for them.
// The block components are loaded by Loaders, which Qt 6.4 cannot do for bound components, so they
// read this list by id and the linter's unqualified-access check is off in this file.
// qmllint disable unqualified
Column {
    id: root

    property var blocks: []
    // The colours the blocks use.
    property MarkdownStyle style

    // The widest block's natural width.
    readonly property real naturalWidth: {
        let widest = 0;
        for (let i = 0; i < repeater.count; ++i) {
            const loader = repeater.itemAt(i) as Loader;
            const block = loader ? loader.item : null;
            if (block)
                widest = Math.max(widest, block.naturalWidth !== undefined ? block.naturalWidth : block.implicitWidth);
        }
        return widest;
    }

    spacing: 6

    Repeater {
        id: repeater

        model: root.blocks

        Loader {
            id: blockLoader

            required property var modelData

            width: root.width
            sourceComponent: {
                switch (blockLoader.modelData.kind) {
                case "heading":
                    return heading;
                case "list":
                    return list;
                case "quote":
                    return quote;
                case "code":
                    return code;
                case "table":
                    return table;
                case "rule":
                    return rule;
                }
                return paragraph;
            }
            onLoaded: (blockLoader.item as Item).width = Qt.binding(() => blockLoader.width)
            // Handed over as a binding so the block follows a rebuilt model.
            property var block: blockLoader.modelData
        }
    }

    // Rich text built by the renderer from escaped runs.
    component Inline: Text {
        id: inline

        textFormat: Text.RichText
        color: root.style.textColor
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSize.base
        lineHeight: 20
        lineHeightMode: Text.FixedHeight
        onLinkActivated: link => MessageLinks.open(link)

        HoverHandler {
            cursorShape: inline.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    Component {
        id: paragraph

        Inline {
            objectName: "markdownParagraph"
            text: (parent as Loader)?.block?.html ?? ""
        }
    }

    Component {
        id: heading

        Inline {
            id: headingText

            readonly property int level: (parent as Loader)?.block?.level ?? 4
            readonly property var sizes: [19, 17, 16, 15, 15, 15]
            readonly property var leading: [25, 23, 22, 20, 20, 20]

            objectName: "markdownHeading"
            text: (parent as Loader)?.block?.html ?? ""
            font.pixelSize: headingText.sizes[Math.max(1, Math.min(6, headingText.level)) - 1]
            font.weight: Font.Bold
            lineHeight: headingText.leading[Math.max(1, Math.min(6, headingText.level)) - 1]
            topPadding: headingText.level <= 2 ? 6 : 5
            bottomPadding: 2
        }
    }

    Component {
        id: list

        Column {
            id: listColumn

            readonly property var items: (parent as Loader)?.block?.items ?? []
            // Every item's text starts after the widest marker.
            readonly property string longestMarker: listColumn.items.reduce(
                (longest, item) => ("" + item.marker).length > longest.length ? "" + item.marker : longest, "")
            readonly property real markerWidth: Math.ceil(markerMetrics.advanceWidth)
            readonly property real gutter: 4 + listColumn.markerWidth + 6
            readonly property real naturalWidth: {
                let widest = 0;
                for (let i = 0; i < itemBlocks.count; ++i) {
                    const row = itemBlocks.itemAt(i) as Loader;
                    if (row && row.item)
                        widest = Math.max(widest, row.item.naturalWidth);
                }
                return listColumn.gutter + widest;
            }
            spacing: 4
            objectName: "markdownList"

            TextMetrics {
                id: markerMetrics

                font.pixelSize: Theme.fontSize.base
                text: listColumn.longestMarker
            }

            Repeater {
                id: itemBlocks

                model: listColumn.items

                Loader {
                    id: itemLoader

                    required property var modelData

                    width: listColumn.width
                    height: itemLoader.item ? (itemLoader.item as Item).implicitHeight : 0
                    source: "MarkdownBlocks.qml"
                    onLoaded: {
                        const blocks = itemLoader.item;
                        blocks.x = listColumn.gutter;
                        blocks.width = Qt.binding(() => itemLoader.width - listColumn.gutter);
                        blocks.spacing = 4;
                    }
                    Binding {
                        target: itemLoader.item
                        property: "blocks"
                        value: itemLoader.modelData.blocks
                    }
                    Binding {
                        target: itemLoader.item
                        property: "style"
                        value: root.style
                    }

                    Text {
                        textFormat: Text.PlainText
                        x: 4
                        text: itemLoader.modelData.marker
                        color: root.style.textColor
                        font.pixelSize: Theme.fontSize.base
                        lineHeight: 20
                        lineHeightMode: Text.FixedHeight
                    }
                }
            }
        }
    }

    Component {
        id: quote

        Item {
            id: quoteItem

            readonly property var inner: (parent as Loader)?.block?.blocks ?? []

            objectName: "markdownQuote"
            implicitWidth: 13 + (quoteLoader.item ? (quoteLoader.item as MarkdownBlocks).naturalWidth : 0)
            implicitHeight: quoteLoader.item ? (quoteLoader.item as Item).implicitHeight : 0

            Rectangle {
                width: 3
                height: parent.height
                radius: 1.5
                color: root.style.quoteRuleColor
            }
            Loader {
                id: quoteLoader

                x: 13
                width: quoteItem.width - 13
                opacity: 0.92
                source: "MarkdownBlocks.qml"
                Binding {
                    target: quoteLoader.item
                    property: "blocks"
                    value: quoteItem.inner
                }
                Binding {
                    target: quoteLoader.item
                    property: "style"
                    value: root.style
                }
                onLoaded: (quoteLoader.item as Item).width = Qt.binding(() => quoteLoader.width)
            }
        }
    }

    Component {
        id: code

        Rectangle {
            id: card

            objectName: "markdownCode"
            implicitWidth: codeText.implicitWidth + 16
            implicitHeight: codeText.implicitHeight + 16
            radius: 8
            color: root.style.codeBackground

            Flickable {
                objectName: "markdownCodeScroller"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentWidth: codeText.implicitWidth
                contentHeight: codeText.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: codeText

                    text: (card.parent as Loader)?.block?.text ?? ""
                    textFormat: Text.PlainText
                    color: root.style.codeColor
                    font.family: Theme.fontFamily.mono
                    font.pixelSize: 13
                    lineHeight: 18
                    lineHeightMode: Text.FixedHeight
                }
            }
        }
    }

    Component {
        id: rule

        Item {
            objectName: "markdownRule"
            implicitWidth: 0
            implicitHeight: 17

            Rectangle {
                y: 8
                width: parent.width
                height: 1
                color: root.style.ruleColor
            }
        }
    }

    Component {
        id: table

        MarkdownTable {
            block: (parent as Loader)?.block ?? ({})
            style: root.style
        }
    }
}
