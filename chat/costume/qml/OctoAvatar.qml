pragma ComponentBehavior: Bound
import QtQuick

// The dressed octopus of a costume value, `width` wide and 7/6 of that high. The picture is composed
// once per value and size by the octopus image provider and cached, so every row showing the same
// costume reuses it. Loaded synchronously: a partly drawn costume never shows.
Image {
    id: root

    property string value

    height: root.width * 7 / 6
    fillMode: Image.PreserveAspectFit
    source: root.value !== "" && root.width > 0 ? "image://octo/o/" + encodeURIComponent(root.value) : ""
    sourceSize.width: Math.max(1, Math.round(root.width))
    sourceSize.height: Math.max(1, Math.round(root.width * 7 / 6))
    smooth: true
    Accessible.ignored: true
}
