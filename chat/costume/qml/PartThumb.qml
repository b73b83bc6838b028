pragma ComponentBehavior: Bound
import QtQuick

// A square thumbnail of one costume part: the part's drawing scaled into the square and centred.
// An unknown id gives an empty square.
Image {
    id: root

    property string partId
    property real size: 26

    width: root.size
    height: root.size
    source: root.partId !== "" ? "image://octo/t/" + root.partId : ""
    sourceSize.width: Math.max(1, Math.round(root.size))
    sourceSize.height: Math.max(1, Math.round(root.size))
    Accessible.ignored: true
}
