pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s50: "#E7F8EF"
    readonly property color s500: "#1FB46A"
    readonly property color s600: "#169257"
}
