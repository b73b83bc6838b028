pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatScreen

// Covers the chat while a voice message records: the elapsed time (a countdown in the last ten
// seconds), a pill of level bars, the cancel hint and the large "Release to send" disc. It takes no
// presses; the hold button keeps the press.
Item {
    id: root

    // The VoiceRecorder (or null).
    property var recorder: null
    property bool cancelling: false
    readonly property bool recording: root.recorder !== null && root.recorder.isRecording
    property real elapsed: 0
    property real level: 0
    property var bars: []

    function tick() {
        if (!root.recorder)
            return;
        root.elapsed = root.recorder.elapsedMs();
        const target = ChatScreenRules.meteringToLevel(root.recorder.metering());
        root.level = ChatScreenRules.smoothVoiceLevel(root.level, target);
        const heights = [];
        for (let i = 0; i < 24; ++i)
            heights.push(ChatScreenRules.voiceBarHeight(i, root.level, root.elapsed));
        root.bars = heights;
    }

    objectName: "voiceRecordOverlay"
    visible: root.recording
    enabled: false
    onRecordingChanged: {
        root.level = 0;
        root.tick();
    }

    Timer {
        interval: 50
        repeat: true
        running: root.recording
        onTriggered: root.tick()
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(17 / 255, 17 / 255, 26 / 255, 0.72)
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -60
        spacing: Theme.space.s4

        Text {
            id: elapsedText

            textFormat: Text.PlainText
            objectName: "voiceElapsed"
            readonly property int countdown: ChatScreenRules.voiceCountdownSeconds(root.elapsed, root.recorder ? root.recorder.maxDurationMs : 300000)

            anchors.horizontalCenter: parent.horizontalCenter
            text: elapsedText.countdown >= 0 ? I18n.t("chat.voiceCountdown", {
                    "seconds": elapsedText.countdown
                }) : ChatScreenRules.formatVoiceDuration(root.elapsed)
            font.pixelSize: elapsedText.countdown >= 0 ? Theme.fontSize.lg : 26
            font.weight: Font.Bold
            color: Theme.color.textOnInverse
        }
        Rectangle {
            objectName: "voiceLevelPill"
            anchors.horizontalCenter: parent.horizontalCenter
            width: bars.implicitWidth + 2 * Theme.space.s6
            height: Math.max(68, bars.implicitHeight + Theme.space.s4)
            radius: 18
            color: root.cancelling ? Theme.color.danger : Theme.palette.violet.s400

            Row {
                id: bars

                anchors.centerIn: parent
                spacing: 3

                Repeater {
                    model: 24

                    Rectangle {
                        id: bar

                        required property int index

                        anchors.verticalCenter: parent.verticalCenter
                        width: 3
                        height: root.bars.length > bar.index ? root.bars[bar.index] : 5
                        radius: 1.5
                        color: Theme.color.textOnInverse
                    }
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "voiceHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 110
        text: root.cancelling ? I18n.t("chat.voiceReleaseToCancel") : I18n.t("chat.voiceSlideUpToCancel")
        font.pixelSize: Theme.fontSize.sm
        color: root.cancelling ? Theme.color.danger : Theme.color.textOnInverse
    }

    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            objectName: "voiceDisc"
            readonly property real diameter: root.width * 2.8

            x: (root.width - diameter) / 2
            y: root.height - 88
            width: diameter
            height: diameter
            radius: diameter / 2
            color: root.cancelling ? Qt.rgba(1, 1, 1, 0.18) : Theme.color.bgSurface

            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                y: 32
                text: root.cancelling ? I18n.t("chat.voiceReleaseToCancel") : I18n.t("chat.voiceReleaseToSend")
                font.pixelSize: Theme.fontSize.base
                font.weight: Font.DemiBold
                color: root.cancelling ? Theme.color.textOnInverse : Theme.color.textPrimary
            }
        }
    }
}
