pragma ComponentBehavior: Bound
import QtQuick
import Kelo.I18n

// A text whose content is the dictionary text of `i18nKey` with `values` filled in. Every other
// property of Text applies as usual.
Text {
    required property string i18nKey
    property var values: ({})

    textFormat: Text.PlainText
    text: I18n.t(i18nKey, values)
}
