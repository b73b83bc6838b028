pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#FFF8E1"
    readonly property color s100: "#FFEEB3"
    readonly property color s300: "#FFE07A"
    readonly property color s500: "#FED967"
    readonly property color s600: "#F2C73C"
    readonly property color s700: "#C99A14"
}
