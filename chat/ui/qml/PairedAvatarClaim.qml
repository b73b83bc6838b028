pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// Pick an avatar pair, then claim which half is you. The pairs' covers sit in rows of three (a
// short last row is padded); the selected cover has an accent border and a check. Under the row
// that holds it a panel opens with a pointer under its column, the hint, and the pair's two halves:
// the claimed half gets an accent ring, the other one dims.
Item {
    id: root

    // [{id, cover, a, b}]: picture addresses of the cover and of halves A and B
    property var pairs: []
    property string selectedId
    // "A", "B" or "" (nothing claimed)
    property string mine
    property string whichHint
    property bool interactive: true
    readonly property int columns: 3
    readonly property real gap: Theme.space.s3
    readonly property real cellSize: (root.width - (root.columns - 1) * root.gap) / root.columns
    readonly property int selectedIndex: {
        for (let i = 0; i < root.pairs.length; ++i) {
            if (String(root.pairs[i].id) === root.selectedId)
                return i;
        }
        return -1;
    }
    readonly property int selectedRow: root.selectedIndex < 0 ? -1 : Math.floor(root.selectedIndex / root.columns)
    readonly property var selectedPair: root.selectedIndex < 0 ? null : root.pairs[root.selectedIndex]
    readonly property int rowCount: Math.ceil(root.pairs.length / root.columns)
    readonly property real coverHeight: root.cellSize * 0.72
    // The open claim panel's full height, its pointer included.
    readonly property real panelHeight: 104
    // Where the open claim panel ends once it has opened (0 when nothing is selected), so a scrolling
    // host can bring the halves into view.
    readonly property real selectedPanelBottom: root.selectedRow < 0 ? 0 : (root.selectedRow + 1) * (root.coverHeight + root.gap) + root.panelHeight

    signal selectPair(string id)
    signal claim(string slot)

    implicitHeight: rows.implicitHeight

    Column {
        id: rows

        width: root.width
        spacing: root.gap

        Repeater {
            model: root.rowCount

            Column {
                id: rowItem

                required property int index

                width: rows.width
                spacing: root.gap

                Row {
                    spacing: root.gap

                    Repeater {
                        model: root.columns

                        Item {
                            id: cell

                            required property int index
                            readonly property int pairIndex: rowItem.index * root.columns + cell.index
                            readonly property var pair: cell.pairIndex < root.pairs.length ? root.pairs[cell.pairIndex] : null
                            readonly property bool selected: cell.pair !== null && String(cell.pair.id) === root.selectedId

                            width: root.cellSize
                            height: root.coverHeight

                            PressableScale {
                                id: coverButton

                                objectName: cell.pair ? "pairCover_" + cell.pair.id : ""
                                anchors.fill: parent
                                visible: cell.pair !== null
                                disabled: !root.interactive
                                text: cell.pair ? String(cell.pair.id) : ""
                                Accessible.name: cell.pair ? "Pair " + cell.pair.id : ""
                                Accessible.checkable: true
                                Accessible.checked: cell.selected
                                onPress: root.selectPair(String(cell.pair.id))

                                Rectangle {
                                    anchors.fill: parent
                                    radius: Theme.radius.lg
                                    color: Theme.color.bgSurface
                                    border.width: cell.selected ? 2 : 1
                                    border.color: cell.selected ? Theme.color.accent : Theme.color.borderSubtle
                                    clip: true

                                    RoundedImage {
                                        anchors.fill: parent
                                        anchors.margins: 4
                                        source: cell.pair ? cell.pair.cover : ""
                                        radius: Theme.radius.md
                                    }
                                }
                                Rectangle {
                                    visible: cell.selected
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.margins: -4
                                    width: 20
                                    height: 20
                                    radius: 10
                                    color: Theme.color.accent

                                    Icon {
                                        anchors.centerIn: parent
                                        name: "check"
                                        size: 13
                                        strokeWidth: 3
                                        color: Theme.color.accentOn
                                    }
                                }
                            }
                        }
                    }
                }

                // The claim panel under the row that holds the selected pair.
                Item {
                    id: panel

                    readonly property bool open: rowItem.index === root.selectedRow && root.selectedPair !== null

                    width: rows.width
                    height: panel.open ? root.panelHeight : 0
                    opacity: panel.open ? 1 : 0
                    visible: panel.opacity > 0
                    clip: true

                    Behavior on height {
                        enabled: !Theme.reducedMotion
                        NumberAnimation {
                            duration: 220
                            easing.type: Easing.BezierSpline
                            easing.bezierCurve: Theme.motion.easeContent
                        }
                    }
                    Behavior on opacity {
                        enabled: !Theme.reducedMotion
                        NumberAnimation {
                            duration: panel.open ? 180 : 140
                        }
                    }

                    // The pointer under the selected column.
                    Rectangle {
                        x: (root.selectedIndex % root.columns) * (root.cellSize + root.gap) + root.cellSize / 2 - 7
                        y: 2
                        width: 14
                        height: 14
                        rotation: 45
                        color: Theme.color.bgSurface
                    }

                    Rectangle {
                        id: panelBox

                        y: 8
                        width: parent.width
                        height: root.panelHeight - 8
                        radius: Theme.radius.lg
                        color: Theme.color.bgSurface

                        Text {
                            id: hint

                            textFormat: Text.PlainText
                            x: Theme.space.s4
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width / 2 - Theme.space.s4
                            text: root.whichHint
                            color: Theme.color.textSecondary
                            font.pixelSize: Theme.fontSize.sm
                            font.weight: Theme.weight.bold
                            wrapMode: Text.Wrap
                        }

                        Row {
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.space.s4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.space.s4

                            Repeater {
                                model: ["A", "B"]

                                PressableScale {
                                    id: half

                                    required property string modelData
                                    readonly property bool claimed: root.mine === half.modelData
                                    readonly property bool dimmed: root.mine !== "" && !half.claimed

                                    objectName: "claimHalf_" + half.modelData
                                    width: 56
                                    height: 56
                                    disabled: !root.interactive
                                    text: half.modelData
                                    Accessible.name: root.whichHint + " " + half.modelData
                                    Accessible.checkable: true
                                    Accessible.checked: half.claimed
                                    onPress: root.claim(half.modelData)

                                    Item {
                                        anchors.centerIn: parent
                                        width: 46
                                        height: 46
                                        scale: half.dimmed ? 0.92 : 1
                                        opacity: half.dimmed ? 0.45 : 1

                                        Behavior on scale {
                                            enabled: !Theme.reducedMotion
                                            NumberAnimation {
                                                duration: 300
                                            }
                                        }
                                        Behavior on opacity {
                                            enabled: !Theme.reducedMotion
                                            NumberAnimation {
                                                duration: 300
                                            }
                                        }

                                        Rectangle {
                                            anchors.centerIn: parent
                                            width: 52
                                            height: 52
                                            radius: 26
                                            color: "transparent"
                                            border.width: 3
                                            border.color: Theme.color.accent
                                            visible: half.claimed
                                        }
                                        RoundedImage {
                                            anchors.fill: parent
                                            radius: 23
                                            source: root.selectedPair ? (half.modelData === "A" ? root.selectedPair.a
                                                                                                 : root.selectedPair.b) : ""
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
