pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#EAF2FF"
    readonly property color s500: "#3B86FF"
    readonly property color s600: "#2065E0"
}
