pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    id: tk

    required property PaletteTokens p
    readonly property ShadowToken xs: ShadowToken {
        color: tk.p.ink.s900
        offsetY: 1
        blur: 2
        opacity: 0.06
    }
    readonly property ShadowToken sm: ShadowToken {
        color: tk.p.ink.s900
        offsetY: 2
        blur: 8
        opacity: 0.07
    }
    readonly property ShadowToken md: ShadowToken {
        color: tk.p.ink.s900
        offsetY: 6
        blur: 20
        opacity: 0.09
    }
    readonly property ShadowToken lg: ShadowToken {
        color: tk.p.ink.s900
        offsetY: 14
        blur: 40
        opacity: 0.12
    }
    readonly property ShadowToken accent: ShadowToken {
        color: tk.p.violet.s500
        offsetY: 8
        blur: 24
        opacity: 0.3
    }
    readonly property ShadowToken none: ShadowToken {
        opacity: 0
    }
}
