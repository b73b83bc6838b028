pragma ComponentBehavior: Bound
import QtQuick

// The colours a Markdown message's blocks are drawn with (the pair for dark or for light text).
QtObject {
    property color textColor
    property color linkColor
    property color codeBackground
    property color codeColor
    property color quoteRuleColor
    property color ruleColor
}
