pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s950: "#0E0C16"
    readonly property color s900: "#15131F"
    readonly property color s800: "#232030"
    readonly property color s700: "#3A3645"
    readonly property color s600: "#555064"
    readonly property color s500: "#6B6675"
    readonly property color s400: "#948FA0"
    readonly property color s300: "#C4BFCE"
    readonly property color s200: "#E4E0EA"
    readonly property color s150: "#EDEAF1"
    readonly property color s100: "#F4F2F7"
    readonly property color s50: "#FAF9FC"
}
