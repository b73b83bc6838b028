pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// The wizard's first step: what a Kelo island is, and "Start".
FocusScope {
    id: root

    signal next

    objectName: "valueIntroStep"

    Keys.onReturnPressed: root.next()
    Keys.onEnterPressed: root.next()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        // Below the mascot's resting place.
        y: Math.min(root.height * 0.4, 36 + 50 * Math.min(root.width, 400) / 320 + 140)
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        spacing: Theme.space.s3

        Text {
            textFormat: Text.PlainText
            objectName: "valueIntroTitle"
            width: parent.width
            text: I18n.t("onboarding.valueIntroTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xxl
            font.weight: Theme.weight.black
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(260, parent.width)
            text: I18n.t("onboarding.valueIntroSubtitle")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.base
            lineHeight: 1.3
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    Button {
        testID: "valueIntroStart"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space.s8
        width: Math.min(360, root.width - 2 * Theme.space.s6)
        label: I18n.t("onboarding.start")
        focus: true
        onPress: root.next()
    }
}
