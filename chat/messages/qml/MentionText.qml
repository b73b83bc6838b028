pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.ChatMessages

// A message text with highlighted mentions, drawn as one run: mentions are bold, and violet unless
// the text colour is light (white mentions in my violet bubbles). Size it by setting `width`; its
// implicit width is the unwrapped text's.
Item {
    id: root

    property string text
    property var labels: []
    property color color: Theme.color.textPrimary
    // 15 on 20 unless told otherwise.
    property int fontSize: Theme.fontSize.base
    property int lineHeight: 20

    readonly property bool hasMentions: !!root.labels && root.labels.length > 0 && root.text.indexOf("@") >= 0
    readonly property alias textItem: label

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label

        objectName: "mentionText"
        width: root.width
        // Without mentions the text is drawn as it stands and never read as markup; with them it is
        // built from escaped runs.
        text: root.hasMentions ? MessageRules.mentionStyledText(root.text, root.labels, "" + root.color,
                                                                 "" + Theme.palette.violet.s600) : root.text
        textFormat: root.hasMentions ? Text.StyledText : Text.PlainText
        color: root.color
        wrapMode: Text.Wrap
        font.pixelSize: root.fontSize
        lineHeight: root.lineHeight
        lineHeightMode: Text.FixedHeight
    }
}
