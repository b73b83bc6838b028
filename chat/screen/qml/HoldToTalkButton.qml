pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// "Hold to talk": holding the mouse (or Space while focused) for 120 ms starts recording; moving more
// than 70 points up marks the recording for cancelling; releasing finishes it (sent, or cancelled in
// the cancel zone). Escape cancels. Leaving the press zone ends the press. A screen reader's press
// starts a recording, and the next press sends it.
FocusScope {
    id: root

    // The VoiceRecorder.
    required property var recorder
    property bool pressedLook: false
    property bool cancelling: false
    property real startY: 0
    property bool released: true

    function begin(y: real) {
        if (!root.released)
            return;
        root.released = false;
        root.startY = y;
        root.pressedLook = true;
        root.setCancelling(false);
        root.recorder.prewarmPermission();
        holdDelay.restart();
    }

    function end(cancel: bool) {
        if (root.released)
            return;
        root.released = true;
        root.pressedLook = false;
        holdDelay.stop();
        root.recorder.finish(cancel);
        root.setCancelling(false);
    }

    function move(x: real, y: real) {
        if (root.released)
            return;
        if (!ChatScreenRules.isWithinVoicePressZone(x, y, root.width, root.height)) {
            root.end(root.cancelling);
            return;
        }
        root.setCancelling(ChatScreenRules.isVoiceCancelZone(root.startY, y));
    }

    function setCancelling(cancelling: bool) {
        if (root.cancelling === cancelling)
            return;
        root.cancelling = cancelling;
        root.recorder.setCancelling(cancelling);
    }

    objectName: "voiceHoldButton"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("chat.voiceHoldToTalk")
    Accessible.onPressAction: {
        if (root.recorder.isRecording) {
            root.recorder.finish(false);
        } else {
            root.recorder.prewarmPermission();
            root.recorder.start();
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true;
            root.begin(0);
        } else if (event.key === Qt.Key_Escape && !root.released) {
            event.accepted = true;
            root.end(true);
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true;
            root.end(root.cancelling);
        }
    }
    onActiveFocusChanged: {
        if (!root.activeFocus)
            root.end(root.cancelling);
    }

    Timer {
        id: holdDelay

        interval: 120
        onTriggered: {
            if (!root.released)
                root.recorder.start();
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pressedLook ? Theme.palette.ink.s200 : Theme.palette.ink.s100
        border.width: root.activeFocus ? 2 : 0
        border.color: Theme.focusRing.borderColor

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: I18n.t("chat.voiceHoldToTalk")
            font.pixelSize: Theme.fontSize.base
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            root.forceActiveFocus();
            root.begin(mouse.y);
        }
        onPositionChanged: mouse => root.move(mouse.x, mouse.y)
        onReleased: root.end(root.cancelling)
        onCanceled: root.end(root.cancelling)
    }
}
