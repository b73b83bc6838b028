pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.ChatMessages

// The agent's text as Markdown: headings, lists, quotes, code cards and tables that scroll sideways,
// links that open in the browser. Its implicit width is what the content needs, up to `maxWidth`.
Item {
    id: root

    property string text
    property color color: Theme.color.textPrimary
    property var mentionLabels: []
    property real maxWidth: 280

    readonly property bool lightText: MessageRules.isLightTextColor("" + root.color)
    // The colour pairs for dark and light text.
    readonly property color linkColor: root.lightText ? "#ffffff" : Theme.palette.violet.s600
    readonly property color codeBackground: root.lightText ? Qt.rgba(1, 1, 1, 0.18) : Theme.palette.ink.s100
    readonly property color codeColor: root.lightText ? root.color : Theme.palette.ink.s800
    readonly property color quoteRuleColor: root.lightText ? Qt.rgba(1, 1, 1, 0.5) : Theme.palette.violet.s200
    readonly property color ruleColor: root.lightText ? Qt.rgba(1, 1, 1, 0.35) : Theme.palette.ink.s200

    // Rebuilt only when the text, its colour or the labels change.
    readonly property var blocks: MessageRules.renderMarkdown(root.text, {
                                                                   "text": root.color,
                                                                   "link": root.linkColor,
                                                                   "codeBackground": root.codeBackground,
                                                                   "codeText": root.codeColor,
                                                                   "mention": Theme.palette.violet.s600
                                                               }, root.mentionLabels)

    implicitWidth: Math.min(root.maxWidth, Math.ceil(content.naturalWidth))
    implicitHeight: content.implicitHeight

    MarkdownStyle {
        id: palette

        textColor: root.color
        linkColor: root.linkColor
        codeBackground: root.codeBackground
        codeColor: root.codeColor
        quoteRuleColor: root.quoteRuleColor
        ruleColor: root.ruleColor
    }

    MarkdownBlocks {
        id: content

        objectName: "markdownBlocks"
        width: root.width
        blocks: root.blocks
        style: palette
    }
}
