pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// A voice message: the duration and the sound glyph in a bubble whose width follows the duration.
// Pressing it plays or stops the clip; only one clip plays at a time in the whole program.
Item {
    id: root

    // { url or uri, durationMs, objectKey or cacheKey }
    property var voice: null
    property string messageKey
    property bool mine: false
    property color bubbleColor: Theme.palette.violet.s500
    property color textColor: "#ffffff"
    property color borderColor: "transparent"
    property string tail: root.mine ? "bottomRight" : "bottomLeft"
    property bool uploading: false

    readonly property string uri: {
        const v = root.voice;
        if (!v)
            return "";
        return "" + (v.uri ?? v.localUri ?? v.url ?? "");
    }
    readonly property string cacheKey: {
        const v = root.voice;
        if (!v)
            return "";
        const key = v.cacheKey ?? v.objectKey ?? "";
        return typeof key === "string" ? key : "";
    }
    readonly property var durationMs: root.voice ? root.voice.durationMs : undefined
    readonly property bool playing: root.messageKey !== "" && VoicePlayback.currentKey === root.messageKey
    // 1, 2, 3, 1, ... while playing.
    property int waveStep: 1

    function toggle(): void {
        VoicePlayback.toggle(root.messageKey, root.uri, {
                                 "cacheKey": root.cacheKey,
                                 "onError": () => ToastStore.show(I18n.t("chat.voicePlayFailed"))
                             });
    }

    objectName: "voiceBubble"
    implicitWidth: MessageRules.voiceBubbleWidth(root.durationMs)
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: duration.text
    Accessible.onPressAction: root.toggle()

    Timer {
        interval: MessageRules.voiceWaveStepMs
        repeat: true
        running: root.playing && !Theme.reducedMotion
        onRunningChanged: root.waveStep = 1
        onTriggered: root.waveStep = root.waveStep % 3 + 1
    }

    BubbleBackground {
        anchors.fill: parent
        color: root.bubbleColor
        borderColor: root.borderColor
        borderWidth: 1
        tail: root.tail
        radius: Theme.radius.bubble
        tailRadius: 6
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: root.mine ? undefined : parent.left
        anchors.right: root.mine ? parent.right : undefined
        anchors.leftMargin: 13
        anchors.rightMargin: 13
        layoutDirection: root.mine ? Qt.RightToLeft : Qt.LeftToRight
        spacing: 6

        Item {
            width: 18
            height: 18

            VoiceGlyph {
                objectName: "voiceGlyph"
                visible: !root.uploading
                color: root.textColor
                mirrored: root.mine
                readonly property bool animating: root.playing && !Theme.reducedMotion
                innerOpacity: !animating || root.waveStep >= 2 ? 1 : 0.3
                outerOpacity: !animating || root.waveStep === 3 ? 1 : 0.3
            }
            Spinner {
                visible: root.uploading
                anchors.centerIn: parent
                size: 14
                color: root.textColor
            }
        }

        Text {
            id: duration

            textFormat: Text.PlainText
            objectName: "voiceDuration"
            text: MessageRules.formatVoiceDuration(root.durationMs)
            color: root.textColor
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // A long press is the host bubble's (it reports the anchor); a tap toggles playback.
    TapHandler {
        longPressThreshold: 0.5
        onTapped: root.toggle()
    }
}
