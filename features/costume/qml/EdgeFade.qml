pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A 30-point fade over the right edge of a horizontal row while more of it lies to the right.
Rectangle {
    id: root

    required property Flickable row

    anchors.right: root.row.right
    anchors.top: root.row.top
    anchors.bottom: root.row.bottom
    width: 30
    visible: root.row.contentWidth > root.row.width + 4
             && root.row.contentX + root.row.width < root.row.contentWidth - 8
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: Qt.rgba(Theme.color.bgApp.r, Theme.color.bgApp.g, Theme.color.bgApp.b, 0)
        }
        GradientStop {
            position: 1
            color: Theme.color.bgApp
        }
    }
}
