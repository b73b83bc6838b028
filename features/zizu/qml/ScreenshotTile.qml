pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// One screenshot of the picker (3:4): the picture once uploaded, a spinner while it waits or
// uploads, a warning that retries when pressed after a failure; a small × removes it.
Item {
    id: root

    // The upload task's roles.
    required property string taskId
    required property string status
    required property string fileUri

    signal retry
    signal remove

    objectName: "zizuTile-" + root.taskId
    height: root.width * 4 / 3

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: Theme.radius.md
        color: Theme.palette.ink.s100
        clip: true

        // The person's own file from this machine.
        Image {
            objectName: "zizuTileImage"
            anchors.fill: parent
            visible: root.status === "success"
            source: root.status === "success" ? root.fileUri : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 240
            Accessible.role: Accessible.Graphic
            Accessible.name: root.taskId
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.space.s2
        spacing: Theme.space.s2
        visible: root.status === "queued" || root.status === "uploading"

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 20
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("onboarding.screenshotUploading")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.xs
        }
    }

    PressableScale {
        objectName: "zizuTileRetry"
        anchors.fill: parent
        visible: root.status === "failed"
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("onboarding.screenshotFailed")
        onPress: root.retry()

        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.space.s2
            spacing: Theme.space.s2

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "alert-triangle"
                size: 20
                color: Theme.color.danger
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("onboarding.screenshotFailed")
                color: Theme.color.danger
                font.pixelSize: Theme.fontSize.xs
            }
        }
    }

    IconButton {
        objectName: "zizuTileRemove"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.space.s1
        size: 24
        variant: "surface"
        Accessible.name: I18n.t("onboarding.screenshotDelete")
        onPress: root.remove()

        Icon {
            anchors.centerIn: parent
            name: "close"
            size: 14
            color: Theme.color.textPrimary
        }
    }
}
