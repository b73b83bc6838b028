pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The placeholder shown while a chat's first page loads: six grey rows, the others' led by a
// round avatar.
Item {
    id: root

    objectName: "chatSkeleton"

    Column {
        anchors.fill: parent
        anchors.margins: Theme.space.s4
        spacing: 14

        Repeater {
            model: [{
                    "mine": false,
                    "width": 180
                }, {
                    "mine": true,
                    "width": 120
                }, {
                    "mine": false,
                    "width": 220
                }, {
                    "mine": false,
                    "width": 90
                }, {
                    "mine": true,
                    "width": 160
                }, {
                    "mine": false,
                    "width": 140
                }]

            Item {
                id: line

                required property var modelData

                width: parent.width
                height: 36

                Rectangle {
                    id: dot

                    visible: !line.modelData.mine
                    width: 30
                    height: 30
                    radius: 15
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.palette.ink.s100
                }
                Rectangle {
                    width: line.modelData.width
                    height: 36
                    radius: 18
                    color: Theme.palette.ink.s100
                    x: line.modelData.mine ? line.width - width : dot.width + Theme.space.s2
                }
            }
        }
    }
}
