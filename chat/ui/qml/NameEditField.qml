pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// A large name field with a "length/maximum" counter under it. The field never cuts the text: an
// over-long value turns the counter and the border red, and the caller decides what to do.
FocusScope {
    id: root

    property string value
    property int maxLength: 0
    property bool invalid: false
    property alias placeholder: field.placeholderText
    // What the field announces; the placeholder unless given.
    property string accessibleName: field.placeholderText
    // The field itself, for every other Input property.
    readonly property alias field: field
    readonly property var counter: KitRules.lengthCounter(root.value, root.maxLength)

    // The text as the user changed it.
    signal changeText(string text)

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 6

        Input {
            id: field

            objectName: "nameEditInput"
            Layout.fillWidth: true
            size: "lg"
            text: root.value
            invalid: root.invalid || root.counter.over
            focus: true
            Accessible.name: root.accessibleName
            onTextEdited: root.changeText(field.text)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nameEditCounter"
            Layout.alignment: Qt.AlignRight
            visible: root.counter.shown
            text: root.counter.text
            font.pixelSize: Theme.fontSize.xxs
            color: root.counter.over ? Theme.color.danger : Theme.color.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: root.counter.text
        }
    }
}
