import QtQuick
import Kelo.Frame

// One screen of the route table: the file the build registered for it, or a placeholder that names
// it. The screen's root declares `required property var params`.
FocusScope {
    id: root

    required property string screen
    property var params: ({})
    // Shown by the placeholder (the unmatched address).
    property string detail

    function load() {
        const url = ScreenRegistry.screenUrl(root.screen);
        if (String(url) === "")
            content.setSource(Qt.resolvedUrl("Placeholder.qml"), {
                "screen": root.screen,
                "params": root.params,
                "detail": root.detail,
                "focus": true
            });
        else
            content.setSource(url, {
                "params": root.params,
                "focus": true
            });
    }

    onScreenChanged: root.load()
    Component.onCompleted: root.load()

    Loader {
        id: content

        anchors.fill: parent
        focus: true
    }
}
