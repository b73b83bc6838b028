pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.Shells
import Kelo.Gifts

// The food sliding along the composer's text field while the feeding is in its "slide" phase: 22 x 22,
// from the field's left edge across its width (+30) in 1100 ms, fading in by 8 % and out after 96 %.
// Lay it over the field, 10 points in from both sides; it takes no input.
Item {
    id: root

    // The field's width, or 0 before it is measured (the window's width minus 110 is used then).
    property real fieldWidth: 0
    property real windowWidth: 0
    readonly property bool sliding: GiftStore.feedPhase === "slide"
    readonly property real distance: (root.fieldWidth > 0 ? root.fieldWidth : root.windowWidth - 110) - 22 + 30
    property real progress: 0

    objectName: "feedFoodSlide"
    visible: root.sliding
    enabled: false
    Accessible.ignored: true

    onSlidingChanged: {
        if (root.sliding) {
            slide.restart();
        } else {
            slide.stop();
            root.progress = 0;
        }
    }

    NumberAnimation {
        id: slide

        target: root
        property: "progress"
        from: 0
        to: 1
        duration: Theme.reducedMotion ? 0 : 1100
        easing.type: Easing.InOutQuad
    }

    Image {
        objectName: "feedFood"
        width: 22
        height: 22
        anchors.verticalCenter: parent.verticalCenter
        x: root.progress * root.distance
        opacity: root.progress < 0.08 ? root.progress / 0.08 : root.progress > 0.96 ? (1 - root.progress) / 0.04 : 1
        sourceSize.width: 44
        sourceSize.height: 44
        source: GiftRules.foodImage(GiftStore.feedSkuCode ?? "")
    }
}
