pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelo.Ui

// A modal sheet that slides up from the bottom edge over a dimmed mask. `visible` asks for it
// (false by default); pressing the mask or Escape emits `close`, and the owner sets `visible` to
// false. The content stays up until the slide-out has finished.
Item {
    id: root

    property real safeAreaBottom: 0
    default property alias content: body.data
    // 0 hidden .. 1 shown.
    property real progress: 0
    readonly property bool mounted: layer.visible

    signal close

    visible: false
    width: 0
    height: 0

    onVisibleChanged: root.sync()
    Component.onCompleted: root.sync()

    function sync() {
        if (root.visible) {
            layer.open();
            progressAnimation.to = 1;
            progressAnimation.duration = Theme.reducedMotion ? 0 : 240;
            progressAnimation.easing.type = Easing.OutCubic;
        } else {
            if (!layer.visible)
                return;
            progressAnimation.to = 0;
            progressAnimation.duration = Theme.reducedMotion ? 0 : 180;
            progressAnimation.easing.type = Easing.InCubic;
        }
        progressAnimation.restart();
    }

    NumberAnimation {
        id: progressAnimation

        target: root
        property: "progress"
        onFinished: {
            if (root.progress === 0 && !root.visible)
                layer.close();
        }
    }

    Popup {
        id: layer

        objectName: "bottomSheetLayer"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        enter: null
        exit: null
        background: null

        FocusScope {
            anchors.fill: parent
            focus: true
            Keys.onEscapePressed: root.close()

            Rectangle {
                objectName: "bottomSheetMask"
                anchors.fill: parent
                color: Qt.rgba(21 / 255, 19 / 255, 31 / 255, 0.42)
                opacity: root.progress

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.close()
                }
            }

            Rectangle {
                id: sheet

                objectName: "bottomSheet"
                Accessible.role: Accessible.Dialog
                anchors.left: parent.left
                anchors.right: parent.right
                y: parent.height - sheet.height + 480 * (1 - root.progress)
                height: 10 + 4 + 12 + body.implicitHeight + root.safeAreaBottom + 14
                color: Theme.color.bgSurface
                radius: Theme.radius.xl

                // Square bottom corners under the rounded top.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: Theme.radius.xl
                    color: parent.color
                }
                // Presses on the sheet stay on the sheet.
                MouseArea {
                    anchors.fill: parent
                }
                Rectangle {
                    objectName: "bottomSheetHandle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 38
                    height: 4
                    radius: 2
                    color: Theme.palette.ink.s200
                }
                FocusScope {
                    id: bodyScope

                    x: Theme.space.s4
                    y: 10 + 4 + 12
                    width: parent.width - 2 * Theme.space.s4
                    height: body.implicitHeight
                    focus: true

                    Column {
                        id: body

                        width: parent.width
                        spacing: 0
                    }
                }
            }
        }
    }
}
