pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property int xxs: 11
    readonly property int xs: 12
    readonly property int sm: 13
    readonly property int base: 15
    readonly property int md: 16
    readonly property int lg: 18
    readonly property int xl: 22
    readonly property int xxl: 28
    readonly property int xxxl: 34
    readonly property int display: 44
}
