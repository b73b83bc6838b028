pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Zizu

// The island's personality reading (/zizu?spaceNo&conversationId): the screenshot picker, the
// reading being generated, the result, or the failure. A round back button in every state.
Screen {
    id: root

    required property var params
    readonly property string spaceNo: String(root.params.spaceNo ?? "")
    readonly property string conversationId: String(root.params.conversationId ?? "")

    objectName: "zizuScreen"

    function leave() {
        if (Router.canGoBack)
            Router.back();
        else
            Router.replace("/");
    }

    SpaceZizuController {
        id: reading

        services: ZizuServices
        spaceNo: root.spaceNo
        conversationId: root.conversationId
    }

    // No island: nothing can be read.
    Column {
        objectName: "zizuMissingIsland"
        visible: root.spaceNo === ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space.s8, 360)
        spacing: Theme.space.s5

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("zizu.missingIsland")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.base
            font.weight: Theme.weight.bold
        }
        Button {
            testID: "zizuMissingBack"
            label: I18n.t("zizu.backToChat")
            onPress: root.leave()
        }
    }

    Spinner {
        objectName: "zizuLoading"
        visible: root.spaceNo !== "" && reading.phase === "loading"
        anchors.centerIn: parent
        size: 40
    }

    // Emptied whenever it is hidden, so "Test again" starts from no screenshots.
    ScreenshotPicker {
        objectName: "zizuPicker"
        visible: root.spaceNo !== "" && (reading.phase === "idle" || (reading.phase === "success" && !reading.hasZizu))
        anchors.fill: parent
        anchors.topMargin: 64
        onSubmit: urls => reading.generate(urls)
    }

    Column {
        objectName: "zizuGenerating"
        visible: root.spaceNo !== "" && reading.phase === "generating"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space.s8, 360)
        spacing: Theme.space.s4
        Accessible.role: Accessible.StaticText
        Accessible.name: I18n.t("zizu.generating")

        Mascot {
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "pink"
            size: 64
        }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 24
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("zizu.generating")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.sm
        }
    }

    Column {
        objectName: "zizuFailed"
        visible: root.spaceNo !== "" && reading.phase === "failed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space.s8, 360)
        spacing: Theme.space.s3

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("zizu.failedTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Theme.weight.black
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "zizuError"
            visible: reading.error !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: reading.error
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.sm
        }
        Item {
            width: 1
            height: Theme.space.s2
        }
        Button {
            testID: "zizuRetry"
            label: I18n.t("zizu.retry")
            onPress: reading.restart()
        }
    }

    ZizuResultView {
        objectName: "zizuResult"
        visible: root.spaceNo !== "" && reading.phase === "success" && reading.hasZizu
        anchors.fill: parent
        zizu: reading.zizu
        onBack: root.leave()
        onRetest: reading.restart()
    }

    IconButton {
        testID: "zizuBack"
        x: Theme.space.s4
        y: Theme.space.s4
        variant: "surface"
        Accessible.name: I18n.t("chat.headerBack")
        onPress: root.leave()

        Icon {
            anchors.centerIn: parent
            name: "chevron-left"
            size: 20
            color: Theme.color.textPrimary
        }
    }
}
