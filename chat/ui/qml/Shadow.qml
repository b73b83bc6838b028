pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The design shadow `token` under a rounded box. Lay it out with `anchors.fill` on the box it shades
// (it grows itself beyond the box) and put it before the box.
BoxShadow {
    id: root

    property ShadowToken token: Theme.shadows.none

    anchors.margins: -root.margin
    color: root.token.color
    strength: root.token.opacity
    blur: root.token.blur
    offsetY: root.token.offsetY
    visible: root.token.opacity > 0
}
