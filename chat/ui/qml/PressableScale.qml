pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Kelo.Ui

// A pressable area whose content shrinks to `scaleTo` while pressed. Space and Enter press it from
// the keyboard; `press` fires on release inside, like a click.
T.AbstractButton {
    id: root

    property real scaleTo: 0.97
    property bool disabled: false

    signal press
    signal pressIn
    signal pressOut

    enabled: !root.disabled
    focusPolicy: Qt.StrongFocus
    padding: 0
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // A screen reader's "Press" acts like a click (and, like one, not while disabled).
    Accessible.onPressAction: {
        if (root.enabled)
            root.clicked();
    }

    transform: Scale {
        id: pressScale

        origin.x: root.width / 2
        origin.y: root.height / 2
        xScale: pressScale.value
        yScale: pressScale.value

        property real value: 1

        Behavior on value {
            NumberAnimation {
                // Shrinking is skipped under reduced motion; coming back always animates.
                duration: root.down ? (Theme.reducedMotion ? 0 : 90) : 130
                easing.type: Easing.OutCubic
            }
        }
    }

    onDownChanged: {
        pressScale.value = root.down ? root.scaleTo : 1;
        if (root.down)
            root.pressIn();
        else
            root.pressOut();
    }
    onClicked: root.press()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
