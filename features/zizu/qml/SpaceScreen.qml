pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The Space tab, still being built: the pink mascot and what the space will become. No actions.
Screen {
    id: root

    required property var params

    objectName: "spaceScreen"

    Text {
        textFormat: Text.PlainText
        id: title

        objectName: "spaceTitle"
        x: Theme.space.s5
        y: Theme.space.s5
        text: I18n.t("space.title")
        color: Theme.color.textPrimary
        font.pixelSize: 24
        font.weight: Theme.weight.black
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space.s8, 360)
        spacing: Theme.space.s3

        Mascot {
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "pink"
            size: 140
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.t("space.comingSoon")
            color: Theme.palette.violet.s600
            font.family: Theme.fontFamily.pixel
            font.pixelSize: Theme.fontSize.sm
            font.letterSpacing: 2
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("space.headline")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xl
            font.weight: Theme.weight.black
        }
        Text {
            textFormat: Text.PlainText
            objectName: "spaceBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.3
            text: I18n.t("space.body")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.sm
        }
    }
}
