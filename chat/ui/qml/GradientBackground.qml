pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// A full-bleed vertical gradient behind its children.
Rectangle {
    id: root

    // "violet-top", "violet-strong", "violet-soft", "plain" or "surface"
    property string preset: "violet-top"
    readonly property GradientPreset colors: Theme.gradient(root.preset) ?? Theme.gradients.violetTop

    // Stop `i` of the preset; past the preset's last stop its last colour holds to the bottom.
    function stopColor(i: int): color {
        const list = root.colors.colors;
        return list[Math.min(i, list.length - 1)];
    }
    function stopPosition(i: int): real {
        return i < root.colors.stops.length ? root.colors.stops[i] : 1;
    }

    gradient: Gradient {
        GradientStop {
            position: root.stopPosition(0)
            color: root.stopColor(0)
        }
        GradientStop {
            position: root.stopPosition(1)
            color: root.stopColor(1)
        }
        GradientStop {
            position: root.stopPosition(2)
            color: root.stopColor(2)
        }
    }
}
