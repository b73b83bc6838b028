pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    id: tk

    required property PaletteTokens p
    readonly property color bgApp: tk.p.ink.s50
    readonly property color bgSurface: tk.p.white
    readonly property color bgElevated: tk.p.white
    readonly property color bgSubtle: tk.p.ink.s100
    readonly property color bgHover: tk.p.ink.s100
    readonly property color bgActive: tk.p.ink.s150
    readonly property color bgInverse: tk.p.ink.s900
    readonly property color textPrimary: tk.p.ink.s900
    readonly property color textSecondary: tk.p.ink.s500
    readonly property color textTertiary: tk.p.ink.s400
    readonly property color textPlaceholder: tk.p.ink.s400
    readonly property color textOnAccent: tk.p.white
    readonly property color textOnInverse: tk.p.white
    readonly property color textLink: tk.p.blue.s600
    readonly property color borderSubtle: tk.p.ink.s150
    readonly property color borderDefault: tk.p.ink.s200
    readonly property color borderStrong: tk.p.ink.s300
    readonly property color borderInk: tk.p.ink.s900
    readonly property color accent: tk.p.violet.s500
    readonly property color accentHover: tk.p.violet.s600
    readonly property color accentActive: tk.p.violet.s700
    readonly property color accentSoft: tk.p.violet.s50
    readonly property color accentSoft2: tk.p.violet.s100
    readonly property color accentText: tk.p.violet.s600
    readonly property color accentOn: tk.p.white
    readonly property color catStrawberry: tk.p.strawberry.s500
    readonly property color catCoffee: tk.p.coffee.s500
    readonly property color catHoney: tk.p.honey.s500
    readonly property color success: tk.p.green.s500
    readonly property color successBg: tk.p.green.s50
    readonly property color warning: tk.p.amber.s500
    readonly property color danger: tk.p.cherry.s500
    readonly property color info: tk.p.blue.s500
    readonly property color infoBg: tk.p.blue.s50
    readonly property color online: tk.p.green.s500
    readonly property color bubbleMeBg: tk.p.violet.s500
    readonly property color bubbleMeText: tk.p.white
    readonly property color bubbleThemBg: tk.p.white
    readonly property color bubbleThemText: tk.p.ink.s900
    readonly property color bubbleAiBg: tk.p.violet.s50
    readonly property color bubbleAiText: tk.p.ink.s900
    readonly property color bubbleAiBorder: tk.p.violet.s100
    readonly property color bgListDeep: "#F1F0F6"
    readonly property color borderIslandCard: "#DED9E8"
}
