pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The 18-point sound glyph: a dot and two arcs opening to the right (to the left when mirrored).
Item {
    id: root

    property color color: "black"
    property bool mirrored: false
    property real innerOpacity: 1
    property real outerOpacity: 1

    implicitWidth: 18
    implicitHeight: 18

    Item {
        anchors.fill: parent
        transform: Scale {
            origin.x: 9
            xScale: root.mirrored ? -1 : 1
        }

        Rectangle {
            objectName: "voiceGlyphDot"
            x: 3
            y: 7.25
            width: 3.5
            height: 3.5
            radius: 1.75
            color: root.color
        }

        Shape {
            objectName: "voiceGlyphInner"
            anchors.fill: parent
            opacity: root.innerOpacity
            antialiasing: true

            ShapePath {
                strokeColor: root.color
                strokeWidth: 1.8
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 4.75
                    centerY: 9
                    radiusX: 5.5
                    radiusY: 5.5
                    startAngle: -45
                    sweepAngle: 90
                }
            }
        }

        Shape {
            objectName: "voiceGlyphOuter"
            anchors.fill: parent
            opacity: root.outerOpacity
            antialiasing: true

            ShapePath {
                strokeColor: root.color
                strokeWidth: 1.8
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 4.75
                    centerY: 9
                    radiusX: 10
                    radiusY: 10
                    startAngle: -45
                    sweepAngle: 90
                }
            }
        }
    }
}
