pragma ComponentBehavior: Bound
import QtQml
import Kelo.ChatMessages

// Stops voice playback whenever `when` turns true (while recording, for example).
QtObject {
    id: root

    property bool when: false

    onWhenChanged: {
        if (root.when)
            VoicePlayback.stop();
    }
    Component.onCompleted: {
        if (root.when)
            VoicePlayback.stop();
    }
}
