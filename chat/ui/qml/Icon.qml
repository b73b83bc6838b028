pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelo.Ui

// A 24-unit line icon scaled to `size`. An unknown name draws nothing and takes no space.
Item {
    id: root

    property string name
    property real size: 22
    property color color: Theme.color.textPrimary
    property real strokeWidth: 2
    property bool filled: false

    readonly property var layers: IconSet.layerList(root.name, root.filled)
    readonly property bool known: root.layers.length > 0

    function layerPath(index: int): string {
        return index < root.layers.length ? root.layers[index].path : "";
    }
    function layerPaint(index: int): string {
        return index < root.layers.length ? root.layers[index].paint : "";
    }

    implicitWidth: root.known ? root.size : 0
    implicitHeight: root.known ? root.size : 0
    visible: root.known
    Accessible.ignored: true

    component Layer: ShapePath {
        id: shapeLayer

        required property int index
        readonly property string paint: root.layerPaint(shapeLayer.index)
        readonly property bool stroked: shapeLayer.paint === "stroke" || shapeLayer.paint === "surfaceStroke"

        strokeWidth: shapeLayer.stroked ? root.strokeWidth : -1
        strokeColor: {
            if (shapeLayer.paint === "stroke")
                return root.color;
            if (shapeLayer.paint === "surfaceStroke")
                return Theme.color.bgSurface;
            return "transparent";
        }
        fillColor: {
            switch (shapeLayer.paint) {
            case "fill":
                return root.color;
            case "softFill":
                return Theme.palette.violet.s100;
            case "surfaceFill":
                return Theme.color.bgSurface;
            }
            return "transparent";
        }
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg {
            path: root.layerPath(shapeLayer.index)
        }
    }

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        Layer {
            index: 0
        }
        Layer {
            index: 1
        }
        Layer {
            index: 2
        }
        Layer {
            index: 3
        }
        Layer {
            index: 4
        }
    }
}
