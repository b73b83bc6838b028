pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// The message a bubble quotes, in a small block under it: the sender's name and a preview, at most
// two lines.
Rectangle {
    id: root

    // { messageId, senderDisplayName, messageType, quoteState, contentPreview }
    property var quote: null
    property bool mine: false

    readonly property string senderName: {
        const name = root.quote ? root.quote.senderDisplayName : null;
        return typeof name === "string" ? name.trim() : "";
    }
    readonly property string preview: MessageRules.resolveQuotePreview(root.quote, key => I18n.t(key))

    objectName: "quotedMessageBlock"
    implicitWidth: label.implicitWidth + 2 + 16
    implicitHeight: label.implicitHeight + 10
    radius: 6
    color: root.mine ? Theme.palette.violet.s50 : Theme.palette.ink.s50
    clip: true

    Rectangle {
        width: 2
        height: parent.height
        color: Theme.palette.violet.s300
    }

    Text {
        id: label

        objectName: "quotedMessageText"
        x: 10
        y: 5
        width: root.width - 18
        text: (root.senderName !== "" ? "<font color=\"" + Theme.color.textPrimary + "\"><b>"
                                        + MessageRules.escapeText(root.senderName) + "</b></font>: " : "")
              + MessageRules.escapeText(root.preview)
        textFormat: Text.StyledText
        color: Theme.color.textSecondary
        font.pixelSize: Theme.fontSize.xs
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
