pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui

// A decoration: bubbles rising over a softly glowing island floor. Everything scales with `size`
// (128 is the design size); it ignores presses. Under reduced motion nothing moves.
Item {
    id: root

    property real size: 128
    readonly property real k: root.size / 128

    // d, dxMid, dxEnd, rise, peak, duration ms, delay ms, static progress
    readonly property var bubbles: [[19, -46, -66, 92, 1, 3900, 0, 0.45], [15, 46, 66, 94, 0.96, 4300, 500, 0.6], [13,
            -18, -26, 104, 1, 4000, 1000, 0.3], [17, 46, 66, 94, 0.96, 4500, 1500, 0.7], [12, -46, -66, 92, 1, 3700,
            2000, 0.5], [16, 18, 26, 106, 1, 4600, 2600, 0.8], [11, -46, -66, 92, 1, 4100, 3100, 0.4], [14, 46, 66,
            94, 0.96, 4200, 3600, 0.65]]

    // Linear interpolation of `values` at `p` over the stops `at` (clamped at both ends).
    function piecewise(p: real, at: var, values: var): real {
        if (p <= at[0])
            return values[0];
        for (let i = 1; i < at.length; ++i) {
            if (p <= at[i])
                return values[i - 1] + (values[i] - values[i - 1]) * (p - at[i - 1]) / (at[i] - at[i - 1]);
        }
        return values[values.length - 1];
    }

    implicitWidth: root.size
    implicitHeight: root.size
    enabled: false
    Accessible.ignored: true

    // The floor's breath: 0 to 1 and back in 1800 ms.
    property real breath

    SequentialAnimation on breath {
        running: !Theme.reducedMotion && root.visible
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: 1800
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 1800
            easing.type: Easing.InOutQuad
        }
    }

    Item {
        id: floor

        objectName: "islandFloor"
        width: 158 * root.k
        height: 84 * root.k
        x: (root.width - width) / 2
        y: root.height - 6 * root.k - height
        opacity: 0.6 + 0.4 * (Theme.reducedMotion ? 0.5 : root.breath)
        scale: 0.92 + 0.18 * (Theme.reducedMotion ? 0.5 : root.breath)

        // A circle in a 100-unit box, stretched to the ellipse so the gradient stretches with it.
        Shape {
            width: 100
            height: 100
            antialiasing: true
            transform: Scale {
                xScale: floor.width / 100
                yScale: floor.height / 100
            }

            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 50
                    centerY: 65
                    centerRadius: 50
                    focalX: 50
                    focalY: 65
                    GradientStop {
                        position: 0
                        color: Qt.rgba(0x8B / 255, 0x81 / 255, 0xDE / 255, 0.28)
                    }
                    GradientStop {
                        position: 0.38
                        color: Qt.rgba(0x71 / 255, 0x68 / 255, 0xD6 / 255, 0.16)
                    }
                    GradientStop {
                        position: 0.66
                        color: Qt.rgba(0xC7 / 255, 0xC3 / 255, 0xF0 / 255, 0.07)
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(0xC7 / 255, 0xC3 / 255, 0xF0 / 255, 0)
                    }
                }
                PathSvg {
                    path: "M0 50a50 50 0 1 0 100 0a50 50 0 1 0-100 0z"
                }
            }
        }
    }

    Repeater {
        model: root.bubbles.length

        Item {
            id: bubble

            required property int index
            readonly property var spec: root.bubbles[bubble.index]
            readonly property real diameter: bubble.spec[0] * root.k
            property real progress: 0
            readonly property real p: Theme.reducedMotion ? bubble.spec[7] : bubble.progress

            objectName: "bubble" + bubble.index
            width: bubble.diameter
            height: bubble.diameter
            x: (root.width - width) / 2 + root.piecewise(bubble.p, [0, 0.5, 1], [0, bubble.spec[1], bubble.spec[2]]) * root.k
            y: root.height - 22 * root.k - height / 2 + root.piecewise(bubble.p, [0, 1], [6, -bubble.spec[3]]) * root.k
            opacity: root.piecewise(bubble.p, [0, 0.13, 0.8, 1], [0, 1, 0.55, 0])
            scale: root.piecewise(bubble.p, [0, 0.5, 1], [0.5, bubble.spec[4], 0.92])

            SequentialAnimation {
                running: !Theme.reducedMotion && root.visible
                PauseAnimation {
                    duration: bubble.spec[6]
                }
                NumberAnimation {
                    target: bubble
                    property: "progress"
                    from: 0
                    to: 1
                    duration: bubble.spec[5]
                    loops: Animation.Infinite
                }
            }

            Shape {
                anchors.fill: parent
                antialiasing: true

                ShapePath {
                    strokeColor: Qt.rgba(113 / 255, 104 / 255, 214 / 255, 0.5)
                    strokeWidth: Math.max(1, 1.4 * root.k)
                    fillGradient: RadialGradient {
                        centerX: 0.34 * bubble.diameter
                        centerY: 0.28 * bubble.diameter
                        focalX: 0.34 * bubble.diameter
                        focalY: 0.28 * bubble.diameter
                        centerRadius: 0.75 * bubble.diameter
                        GradientStop {
                            position: 0
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                        GradientStop {
                            position: 0.2
                            color: Qt.rgba(1, 1, 1, 0.34)
                        }
                        GradientStop {
                            position: 0.56
                            color: Qt.rgba(0xC7 / 255, 0xC3 / 255, 0xF0 / 255, 0.3)
                        }
                        GradientStop {
                            position: 1
                            color: Qt.rgba(0x8B / 255, 0x81 / 255, 0xDE / 255, 0.24)
                        }
                    }
                    PathAngleArc {
                        centerX: bubble.diameter / 2
                        centerY: bubble.diameter / 2
                        radiusX: bubble.diameter / 2
                        radiusY: bubble.diameter / 2
                        startAngle: 0
                        sweepAngle: 360
                    }
                }
            }
            Rectangle {
                readonly property real r: Math.max(1, 0.12 * bubble.diameter)

                x: 0.32 * bubble.diameter - r
                y: 0.28 * bubble.diameter - r
                width: 2 * r
                height: 2 * r
                radius: r
                color: Qt.rgba(1, 1, 1, 0.95)
            }
        }
    }
}
