import QtQuick
import Kelo.Ui

// The letter (or group name) over a run of rows in the country picker.
Rectangle {
    id: root

    required property string section

    objectName: "countrySection_" + root.section
    width: ListView.view ? ListView.view.width : 0
    height: 28
    color: Theme.color.bgApp

    Text {
        textFormat: Text.PlainText
        x: Theme.space.s3
        anchors.verticalCenter: parent.verticalCenter
        text: root.section
        font.pixelSize: Theme.fontSize.xs
        font.weight: Theme.weight.bold
        color: Theme.color.textTertiary
    }
}
