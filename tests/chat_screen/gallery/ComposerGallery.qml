import QtQuick
import Kelo.Ui
import Kelo.ChatScreen

// The composer's pieces in each of their states, page by page, over a stand-in chat.
Window {
    id: root

    readonly property list<string> pages: ["picker", "grid", "panel", "voice-mode", "overlay", "overlay-cancel", "overlay-countdown", "menu-above", "menu-below", "menu-one"]
    property string page: ""
    readonly property string picture: "qrc:/kelo/assets/mascots/mascot-pink.svg"

    width: 800
    height: 760
    visible: true
    color: Theme.color.bgApp

    // A recorder as the overlay reads it.
    component FakeRecorder: QtObject {
        property bool isRecording: true
        property bool isCancelling: false
        property real maxDurationMs: 300000
        property real elapsed: 17000
        property real decibels: -9

        function elapsedMs(): real {
            return elapsed;
        }
        function metering(): real {
            return decibels;
        }
        function prewarmPermission(): bool {
            return true;
        }
        function start() {
        }
        function finish(cancel: bool) {
        }
        function setCancelling(cancelling: bool) {
        }
    }

    ListModel {
        id: gridStates

        ListElement {
            imageId: "a"
            localUri: "qrc:/kelo/assets/mascots/mascot-pink.svg"
            imageWidth: 64
            imageHeight: 64
            status: "uploading"
        }
        ListElement {
            imageId: "b"
            localUri: "qrc:/kelo/assets/mascots/mascot-yellow.svg"
            imageWidth: 64
            imageHeight: 64
            status: "ready"
        }
        ListElement {
            imageId: "c"
            localUri: "qrc:/kelo/assets/mascots/mascot-brown.svg"
            imageWidth: 64
            imageHeight: 64
            status: "failed"
        }
    }

    Rectangle {
        // A stand-in bubble the menus point at.
        id: bubble

        x: 180
        y: root.page === "menu-below" ? 24 : 360
        width: 200
        height: 44
        radius: 20
        color: Theme.palette.violet.s500
        visible: root.page.startsWith("menu")

        Text {
            anchors.centerIn: parent
            text: "See you at six"
            color: Theme.color.accentOn
        }
    }

    Composer {
        id: composer

        anchors.bottom: parent.bottom
        width: parent.width
        visible: !root.page.startsWith("overlay") && !root.page.startsWith("menu")
        value: root.page === "grid" ? "Look at these" : ""
        mentionsEnabled: true
        mentionables: [{
                "participantId": "p-ai",
                "label": "Rova",
                "avatar": "",
                "isAi": true
            }, {
                "participantId": "p-amy",
                "label": "Amy Lee",
                "avatar": "",
                "isAi": false
            }]
        quote: root.page === "grid" ? {
            "senderDisplayName": "Amy Lee",
            "quoteState": "AVAILABLE",
            "contentPreview": "Pick me up at six, the <b>ferry</b> leaves at half past",
            "messageType": "TEXT"
        } : null
        images: root.page === "grid" ? gridStates : null
        recorder: FakeRecorder {
            isRecording: false
        }
        gift: ({
                "showBadge": true,
                "disabled": false,
                "onPress": () => {}
            })
    }

    // The picker opens as typing "@" would open it, on its page only: every page starts from the
    // composer as the page binds it.
    onPageChanged: {
        composer.mentionAt = root.page === "picker" ? 0 : -1;
        root.mentionPicker().visible = root.page === "picker";
        // After the closed picker has handed the focus back to the field (which closes the panel).
        applyLater.restart();
    }

    Timer {
        id: applyLater

        interval: 30
        onTriggered: root.applyPanels()
    }

    function applyPanels() {
        composer.panelOpen = root.page === "panel";
        composer.voiceMode = root.page === "voice-mode";
    }

    function mentionPicker(): Item {
        for (let i = 0; i < composer.children.length; ++i) {
            const child = composer.children[i];
            if (child.objectName === "mentionPicker")
                return child;
        }
        return null;
    }

    // What this page shows that it should not (checked by the renderer before each picture).
    function pageProblem(): string {
        const picker = root.mentionPicker();
        if (picker === null)
            return "the composer has no mention picker";
        if (picker.visible !== (root.page === "picker"))
            return picker.visible ? "the mention picker is still open" : "the mention picker is not open";
        if (composer.panelOpen !== (root.page === "panel"))
            return composer.panelOpen ? "the attachment panel is still open" : "the attachment panel is not open";
        if (composer.voiceMode !== (root.page === "voice-mode"))
            return composer.voiceMode ? "the composer is still in voice mode" : "the composer is not in voice mode";
        return "";
    }

    VoiceRecordOverlay {
        anchors.fill: parent
        visible: root.page.startsWith("overlay")
        recorder: FakeRecorder {
            elapsed: root.page === "overlay-countdown" ? 293400 : 17000
        }
        cancelling: root.page === "overlay-cancel"
    }

    MessageActionMenu {
        anchors.fill: parent
        target: root.page.startsWith("menu") ? {
            "messageId": "m-1",
            "text": root.page === "menu-one" ? "" : "See you at six",
            "quote": root.page === "menu-one" ? null : {
                "messageId": "m-1"
            },
            "canQuote": root.page !== "menu-one",
            "canRecall": true,
            "anchor": {
                "x": bubble.x,
                "y": bubble.y,
                "width": bubble.width,
                "height": bubble.height
            }
        } : null
    }
}
