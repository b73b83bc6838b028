pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui
import Kelo.I18n

// How chat content is processed by AI services, and the user's agreement. Declining (or Escape)
// leaves it up: only agreeing closes it.
Popup {
    id: root

    signal accept
    signal decline

    objectName: "aiConsentModal"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    // The content is a plain child, not the deferred contentItem, so its ids resolve at creation.
    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: root.decline()

        Rectangle {
            id: card

            anchors.centerIn: parent
            width: Math.min(345, parent.width)
            height: content.implicitHeight
            radius: 24
            color: Theme.color.bgSurface
            border.width: 1
            border.color: Theme.color.borderSubtle
            Accessible.role: Accessible.Dialog
            Accessible.name: title.text

            Column {
                id: content

                width: parent.width

                Item {
                    width: 1
                    height: Theme.space.s6
                }
                Text {
                    id: title

                    textFormat: Text.PlainText
                    x: Theme.space.s5
                    width: parent.width - 2 * Theme.space.s5
                    horizontalAlignment: Text.AlignHCenter
                    text: I18n.t("aiConsent.title")
                    font.pixelSize: 20
                    font.weight: Theme.weight.bold
                    color: Theme.color.textPrimary
                    wrapMode: Text.Wrap
                }
                Item {
                    width: 1
                    height: Theme.space.s3
                }
                Text {
                    textFormat: Text.PlainText
                    x: Theme.space.s5
                    width: parent.width - 2 * Theme.space.s5
                    text: I18n.t("aiConsent.body")
                    font.pixelSize: 14
                    lineHeight: 1.45
                    color: Theme.color.textSecondary
                    wrapMode: Text.Wrap
                }
                Item {
                    width: 1
                    height: Theme.space.s5
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.color.borderSubtle
                }
                Row {
                    x: Theme.space.s4
                    topPadding: Theme.space.s3
                    bottomPadding: Theme.space.s4
                    spacing: Theme.space.s3

                    Button {
                        objectName: "aiConsentDecline"
                        width: (card.width - 2 * Theme.space.s4 - Theme.space.s3) / 2
                        height: 44
                        size: "md"
                        variant: "secondary"
                        label: I18n.t("aiConsent.decline")
                        onPress: root.decline()
                    }
                    Button {
                        objectName: "aiConsentAccept"
                        width: (card.width - 2 * Theme.space.s4 - Theme.space.s3) / 2
                        height: 44
                        size: "md"
                        label: I18n.t("aiConsent.accept")
                        focus: true
                        onPress: root.accept()
                    }
                }
            }
        }
    }
}
