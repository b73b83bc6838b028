pragma ComponentBehavior: Bound
import QtQuick
import Kelo.ChatList

// The dressed octopus of a costume value, drawn by the costume system's component when the program
// has one (AvatarRules.costumeAvatarUrl); `width` wide and 7/6 of that high.
Item {
    id: root

    property string value
    property real octopusWidth

    implicitWidth: root.octopusWidth
    implicitHeight: root.octopusWidth * 7 / 6

    Loader {
        id: loader

        anchors.fill: parent
        active: root.value !== "" && String(AvatarRules.costumeAvatarUrl) !== ""
        onActiveChanged: root.load()
        Component.onCompleted: root.load()
    }

    function load() {
        if (loader.active)
            loader.setSource(AvatarRules.costumeAvatarUrl, {
                "value": Qt.binding(() => root.value),
                "width": Qt.binding(() => root.octopusWidth)
            });
    }
}
