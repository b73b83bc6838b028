pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#F2F1FC"
    readonly property color s100: "#E3E1F8"
    readonly property color s200: "#C8C3F0"
    readonly property color s300: "#A79FE7"
    readonly property color s400: "#8B81DE"
    readonly property color s500: "#7168D6"
    readonly property color s600: "#5A50C0"
    readonly property color s700: "#463DA0"
    readonly property color s800: "#342D78"
}
