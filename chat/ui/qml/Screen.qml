pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A screen's container: its background (a gradient preset or a flat colour) and the safe-area
// padding. The desktop window has no insets, so the padding is zero unless the insets are set.
Item {
    id: root

    // A gradient preset name; empty for the flat `bg`.
    property string gradient
    property color bg: Theme.color.bgApp
    property bool safeTop: false
    property bool safeBottom: false
    property real safeAreaTop: 0
    property real safeAreaBottom: 0
    default property alias content: body.data

    Rectangle {
        anchors.fill: parent
        color: root.bg
        visible: root.gradient === ""
    }
    Loader {
        anchors.fill: parent
        active: root.gradient !== ""
        sourceComponent: GradientBackground {
            preset: root.gradient
        }
    }
    Item {
        id: body

        anchors.fill: parent
        anchors.topMargin: root.safeTop ? root.safeAreaTop : 0
        anchors.bottomMargin: root.safeBottom ? root.safeAreaBottom : 0
    }
}
