pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#FFF0F3"
    readonly property color s100: "#FFDCE4"
    readonly property color s300: "#FF8FA8"
    readonly property color s500: "#FF3D6A"
    readonly property color s600: "#ED2455"
}
