pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// Stands in for a screen that is not built yet and says which one it is.
Rectangle {
    id: root

    required property string screen
    property var params: ({})
    property string detail

    objectName: "placeholder_" + root.screen
    color: Theme.color.bgApp
    Accessible.role: Accessible.Pane
    Accessible.name: root.screen

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space.s6, 420)
        spacing: Theme.space.s2

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.screen
            font.family: Theme.fontFamily.pixelBold
            font.pixelSize: Theme.fontSize.xl
            color: Theme.color.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: {
                const parts = root.detail.length > 0 ? [root.detail] : [];
                for (const key in root.params)
                    parts.push(key + " = " + root.params[key]);
                return parts.join("\n");
            }
            font.family: Theme.fontFamily.mono
            font.pixelSize: Theme.fontSize.sm
            color: Theme.color.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
