pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#F8EFE9"
    readonly property color s100: "#ECD6C7"
    readonly property color s300: "#CE9A75"
    readonly property color s500: "#B55C36"
    readonly property color s700: "#8A4123"
}
