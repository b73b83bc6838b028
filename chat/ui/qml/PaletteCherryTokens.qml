pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property color s500: "#FB3031"
}
