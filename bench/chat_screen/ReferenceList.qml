pragma ComponentBehavior: Bound

import QtQuick

// The floor for scrolling a chat: the same texts as the chat in the plainest list Qt Quick offers.
ListView {
    id: list

    required property list<string> texts

    model: list.texts
    cacheBuffer: 0
    delegate: Text {
        required property string modelData

        width: ListView.view.width
        padding: 8
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: modelData
    }
}
