pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    id: tk

    required property PaletteTokens p
    readonly property color borderColor: tk.p.violet.s200
}
