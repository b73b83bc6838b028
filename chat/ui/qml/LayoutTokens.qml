pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    readonly property int appMaxWidth: 420
    readonly property int navHeight: 56
    readonly property int tabbarHeight: 64
    readonly property int composerHeight: 56
}
