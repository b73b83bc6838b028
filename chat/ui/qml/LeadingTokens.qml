pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property real tight: 1.2
    readonly property real snug: 1.35
    readonly property real normal: 1.5
    readonly property real relaxed: 1.7
}
