pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
    id: tk

    required property PaletteTokens p
    required property ColorTokens c
    readonly property GradientPreset violetTop: GradientPreset {
        colors: [tk.p.violet.s50, "#FFFFFF"]
        stops: [0, 0.44]
    }
    readonly property GradientPreset violetStrong: GradientPreset {
        colors: [tk.p.violet.s100, tk.p.violet.s50, "#FFFFFF"]
        stops: [0, 0.3, 0.58]
    }
    readonly property GradientPreset violetSoft: GradientPreset {
        colors: [tk.p.violet.s50, "#FFFFFF"]
        stops: [0, 0.4]
    }
    readonly property GradientPreset plain: GradientPreset {
        colors: [tk.c.bgApp, tk.c.bgApp]
        stops: [0, 1]
    }
    readonly property GradientPreset surface: GradientPreset {
        colors: [tk.c.bgSurface, tk.c.bgSurface]
        stops: [0, 1]
    }
}
