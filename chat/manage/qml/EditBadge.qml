pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A small violet disc with a pencil, set on an avatar's lower right corner.
Rectangle {
    width: 20
    height: 20
    radius: 10
    color: Theme.color.accent
    border.width: 2
    border.color: Theme.color.bgSurface
    Accessible.ignored: true

    Icon {
        anchors.centerIn: parent
        name: "pencil"
        size: 11
        color: Theme.color.accentOn
    }
}
