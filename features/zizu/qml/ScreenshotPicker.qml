pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Kelo.Ui
import Kelo.I18n
import Kelo.Zizu

// The screenshots for a reading: a three-column grid of upload tiles and the add tile, the counter,
// and "Analyze" once at least three are uploaded and none is still on its way.
Item {
    id: root

    // The uploaded screenshots' addresses, in the order they were picked.
    signal submit(var urls)

    // A narrow column centred in a wide window.
    readonly property real contentWidth: Math.min(root.width - 2 * Theme.space.s5, 560)
    readonly property real contentX: (root.width - root.contentWidth) / 2
    readonly property real tileWidth: (root.contentWidth - 2 * Theme.space.s2) / 3

    // Takes picked or dropped files; says so when some could not be read.
    function addFiles(files: var) {
        if (picker.addFiles(files) > 0)
            AlertDialogStore.showAlert(I18n.t("common.loadFailed"), I18n.t("chat.imagePickFailed"));
    }

    onVisibleChanged: {
        if (!root.visible)
            picker.clear();
    }

    ScreenshotPickerController {
        id: picker

        services: ZizuServices
    }

    FileDialog {
        id: dialog

        fileMode: FileDialog.OpenFiles
        nameFilters: [I18n.t("chat.imageFilesFilter") + " (*.png *.jpg *.jpeg *.webp)"]
        onAccepted: root.addFiles(dialog.selectedFiles)
    }

    // Screenshots dropped on the picker are taken as if picked.
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            root.addFiles(drop.urls);
            drop.accept();
        }
    }

    Column {
        id: header

        x: root.contentX
        width: root.contentWidth
        spacing: Theme.space.s1

        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.t("onboarding.screenshotTitle")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.xl
            font.weight: Theme.weight.black
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.t("onboarding.screenshotHint")
            color: Theme.color.textSecondary
            font.pixelSize: Theme.fontSize.sm
        }
    }

    Flickable {
        id: scroller

        anchors.top: header.bottom
        anchors.topMargin: Theme.space.s4
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: grid.height + Theme.space.s4
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Flow {
            id: grid

            x: root.contentX
            width: root.contentWidth
            spacing: Theme.space.s2

            Repeater {
                model: picker.tasks

                delegate: ScreenshotTile {
                    id: tile

                    width: root.tileWidth
                    onRetry: picker.retry(tile.taskId)
                    onRemove: picker.remove(tile.taskId)
                }
            }

            PressableScale {
                objectName: "zizuPickTile"
                width: root.tileWidth
                height: root.tileWidth * 4 / 3
                Accessible.role: Accessible.Button
                Accessible.name: I18n.t("onboarding.screenshotPick")
                onPress: dialog.open()

                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radius.md
                    color: Theme.color.accentSoft
                    border.width: 1
                    border.color: Theme.palette.violet.s200
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 2 * Theme.space.s2
                    spacing: Theme.space.s2

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "plus"
                        size: 24
                        color: Theme.palette.violet.s600
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: I18n.t("onboarding.screenshotPick")
                        color: Theme.palette.violet.s700
                        font.pixelSize: Theme.fontSize.xs
                        font.weight: Theme.weight.bold
                    }
                }
            }
        }
    }

    Column {
        id: footer

        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space.s5
        x: root.contentX
        width: root.contentWidth
        spacing: Theme.space.s2

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.space.s3

            Text {
                textFormat: Text.PlainText
                objectName: "zizuCounter"
                text: Math.min(picker.uploadedCount, 3) + " / 3 ✓"
                color: picker.uploadedCount >= 3 ? Theme.color.success : Theme.color.textSecondary
                font.family: Theme.fontFamily.mono
                font.pixelSize: Theme.fontSize.sm
                font.weight: Theme.weight.bold
            }
            Text {
                textFormat: Text.PlainText
                objectName: "zizuSelected"
                text: I18n.t("onboarding.screenshotCount", {
                    "count": picker.uploadedCount
                })
                color: Theme.color.textSecondary
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "zizuNeedThree"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !picker.ready && !picker.uploading
            text: I18n.t("onboarding.screenshotNeedThree")
            color: Theme.color.textTertiary
            font.pixelSize: Theme.fontSize.xs
        }
        Button {
            testID: "zizuAnalyze"
            width: parent.width
            label: I18n.t("zizu.analyze")
            disabled: !picker.ready
            onPress: root.submit(picker.uploadedUrls())
        }
    }
}
