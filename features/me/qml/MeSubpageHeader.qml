pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// A settings screen's header: back and the title.
Rectangle {
    id: root

    property string title

    implicitHeight: Theme.layout.navHeight
    color: Theme.color.bgSurface

    IconButton {
        testID: "meSubpageBack"
        anchors.left: parent.left
        anchors.leftMargin: Theme.space.s2
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: I18n.t("chat.headerBack")
        focus: true
        onPress: Router.back()

        Icon {
            name: "chevron-left"
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.title
        color: Theme.color.textPrimary
        font.pixelSize: 17
        font.weight: Theme.weight.black
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color.borderSubtle
    }
}
