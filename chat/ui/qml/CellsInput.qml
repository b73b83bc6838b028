pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A row of single-character cells over one invisible text field that takes all typing, for
// one-time codes ("otp": digits) and invite codes ("code": A to Z and 0 to 9, upper-cased).
// `forceActiveFocus()` focuses the field. The field takes any length of text: a pasted "123 456"
// is filtered first and cut to `length` after, so no digit is lost to the separator.
FocusScope {
    id: root

    property int length: 4
    property string value
    // "otp" or "code"
    property string variant: "otp"
    property bool autoFocus: false
    property bool invalid: false
    property bool editable: true
    property string placeholder
    // (text: string) => string: the owner's own normalisation of an edit; null for the variant's.
    property var normalize: null

    readonly property bool isCode: root.variant === "code"
    readonly property bool full: root.value.length >= root.length
    readonly property int cellGap: 10

    // The normalised text after every change; `complete` follows when it fills the row.
    signal changeText(string text)
    signal complete(string text)

    implicitWidth: root.length * 52 + (root.length - 1) * root.cellGap
    implicitHeight: root.isCode ? 64 : 62
    // What the hidden field announces to assistive technology; the placeholder unless given.
    property string accessibleName: root.placeholder

    // The application's default face, for labels that do not ask for the pixel one (an empty family
    // would resolve to a serif face).
    FontMetrics {
        id: systemFont
    }

    Row {
        spacing: root.cellGap

        Repeater {
            model: Math.max(0, root.length)

            Rectangle {
                id: cell

                required property int index
                readonly property bool active: field.activeFocus && !root.full && cell.index === root.value.length

                objectName: "cell" + cell.index
                width: (root.width - root.cellGap * (root.length - 1)) / root.length
                height: root.implicitHeight
                radius: 14
                color: Theme.color.bgSurface
                border.width: root.invalid || cell.active ? 2 : 1.5
                border.color: root.invalid ? Theme.color.danger : (cell.active ? Theme.color.accent
                                                                                : Theme.color.borderDefault)

                Text {
                    textFormat: Text.PlainText
                    objectName: "cellText"
                    anchors.centerIn: parent
                    text: cell.index < root.value.length ? root.value.charAt(cell.index) : (root.placeholder.length
                                                                                            > cell.index
                                                                                            ? root.placeholder.charAt(cell.index)
                                                                                            : "")
                    color: cell.index < root.value.length ? Theme.color.textPrimary : Theme.color.textPlaceholder
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    font.family: root.isCode ? Theme.fontFamily.pixel : systemFont.font.family
                }

                Rectangle {
                    id: caret

                    objectName: "caret"
                    anchors.centerIn: parent
                    visible: cell.active
                    width: 2
                    height: root.isCode ? 28 : 26
                    color: Theme.color.accent

                    // Blinks like every text cursor of the program: only while the platform
                    // blinks cursors (the style hint drops to 0 once nobody has typed for a
                    // while), otherwise it stays shown. (Qt.styleHints is typed as a plain
                    // object for qmllint, which cannot see its properties.)
                    SequentialAnimation on opacity {
                        // qmllint disable type
                        running: caret.visible && !Theme.reducedMotion && Qt.styleHints.cursorFlashTime > 0
                        // qmllint enable type
                        loops: Animation.Infinite
                        onStopped: caret.opacity = 1
                        NumberAnimation {
                            from: 1
                            to: 0
                            duration: 530
                        }
                        NumberAnimation {
                            from: 0
                            to: 1
                            duration: 530
                        }
                    }
                }
            }
        }
    }

    TextInput {
        id: field

        objectName: "cellsField"
        anchors.fill: parent
        opacity: 0
        text: root.value
        readOnly: !root.editable
        cursorVisible: false
        activeFocusOnTab: true
        focus: true
        inputMethodHints: root.isCode ? (Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase | Qt.ImhNoAutoUppercase)
                                      : (Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText)
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName

        // Typing goes through the normalisation; the cells show `value`, which the owner sets from
        // changeText, so the field is put back to it after every report.
        // A keystroke that changes nothing after normalisation (a letter in "otp", a seventh
        // character in a full row) is not reported, so `complete` fires once per code.
        onTextEdited: {
            const normalized = root.normalize ? root.normalize(field.text) : KitRules.normalizeCells(field.text,
                                                                                                     root.variant,
                                                                                                     root.length);
            if (normalized !== root.value) {
                root.changeText(normalized);
                if (normalized.length === root.length)
                    root.complete(normalized);
            }
            if (field.text !== root.value)
                field.text = root.value;
        }
    }

    TapHandler {
        onTapped: field.forceActiveFocus()
    }

    Component.onCompleted: {
        if (root.autoFocus)
            field.forceActiveFocus();
    }
}
