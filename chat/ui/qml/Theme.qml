pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The design tokens. Every colour, radius, size and curve a screen draws with comes from here.
// Token names that start with a digit ("2xl", "3xl", "2xs") are spelled out: xxl, xxxl, xxs.
QtObject {
    id: theme

    component PaletteInkTokens: QtObject {
        readonly property color s950: "#0E0C16"
        readonly property color s900: "#15131F"
        readonly property color s800: "#232030"
        readonly property color s700: "#3A3645"
        readonly property color s600: "#555064"
        readonly property color s500: "#6B6675"
        readonly property color s400: "#948FA0"
        readonly property color s300: "#C4BFCE"
        readonly property color s200: "#E4E0EA"
        readonly property color s150: "#EDEAF1"
        readonly property color s100: "#F4F2F7"
        readonly property color s50: "#FAF9FC"
    }

    component PaletteVioletTokens: QtObject {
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

    component PaletteStrawberryTokens: QtObject {
        readonly property color s50: "#FFF0F3"
        readonly property color s100: "#FFDCE4"
        readonly property color s300: "#FF8FA8"
        readonly property color s500: "#FF3D6A"
        readonly property color s600: "#ED2455"
    }

    component PaletteCoffeeTokens: QtObject {
        readonly property color s50: "#F8EFE9"
        readonly property color s100: "#ECD6C7"
        readonly property color s300: "#CE9A75"
        readonly property color s500: "#B55C36"
        readonly property color s700: "#8A4123"
    }

    component PaletteHoneyTokens: QtObject {
        readonly property color s50: "#FFF8E1"
        readonly property color s100: "#FFEEB3"
        readonly property color s300: "#FFE07A"
        readonly property color s500: "#FED967"
        readonly property color s600: "#F2C73C"
        readonly property color s700: "#C99A14"
    }

    component PaletteCherryTokens: QtObject {
        readonly property color s500: "#FB3031"
    }

    component PaletteGreenTokens: QtObject {
        readonly property color s50: "#E7F8EF"
        readonly property color s500: "#1FB46A"
        readonly property color s600: "#169257"
    }

    component PaletteAmberTokens: QtObject {
        readonly property color s500: "#FFAB1A"
    }

    component PaletteBlueTokens: QtObject {
        readonly property color s50: "#EAF2FF"
        readonly property color s500: "#3B86FF"
        readonly property color s600: "#2065E0"
    }

    component PaletteTokens: QtObject {
        readonly property color white: "#FFFFFF"
        readonly property PaletteInkTokens ink: PaletteInkTokens {}
        readonly property PaletteVioletTokens violet: PaletteVioletTokens {}
        readonly property PaletteStrawberryTokens strawberry: PaletteStrawberryTokens {}
        readonly property PaletteCoffeeTokens coffee: PaletteCoffeeTokens {}
        readonly property PaletteHoneyTokens honey: PaletteHoneyTokens {}
        readonly property PaletteCherryTokens cherry: PaletteCherryTokens {}
        readonly property PaletteGreenTokens green: PaletteGreenTokens {}
        readonly property PaletteAmberTokens amber: PaletteAmberTokens {}
        readonly property PaletteBlueTokens blue: PaletteBlueTokens {}
    }

    component ColorTokens: QtObject {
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

    component RadiusTokens: QtObject {
        readonly property int xs: 4
        readonly property int sm: 8
        readonly property int md: 12
        readonly property int lg: 16
        readonly property int xl: 20
        readonly property int xxl: 28
        readonly property int pill: 999
        readonly property int bubble: 20
        readonly property int card: 18
    }

    component SpaceTokens: QtObject {
        readonly property int s0: 0
        readonly property int s1: 4
        readonly property int s2: 8
        readonly property int s3: 12
        readonly property int s4: 16
        readonly property int s5: 20
        readonly property int s6: 24
        readonly property int s8: 32
        readonly property int s10: 40
        readonly property int s12: 48
        readonly property int s16: 64
        readonly property int s20: 80
    }

    component FontSizeTokens: QtObject {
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

    component WeightTokens: QtObject {
        readonly property int regular: 400
        readonly property int medium: 500
        readonly property int bold: 700
        readonly property int black: 900
    }

    component LeadingTokens: QtObject {
        readonly property real tight: 1.2
        readonly property real snug: 1.35
        readonly property real normal: 1.5
        readonly property real relaxed: 1.7
    }

    component FontFamilyTokens: QtObject {
        readonly property string pixel: "Silkscreen"
        readonly property string pixelBold: "Silkscreen-Bold"
        readonly property string mono: "DMMono-Regular"
        readonly property string monoMedium: "DMMono-Medium"
    }

    component MotionTokens: QtObject {
        readonly property var easeOut: [0.22, 1, 0.36, 1, 1, 1]
        readonly property var easeInOut: [0.65, 0, 0.35, 1, 1, 1]
        readonly property var spring: [0.34, 1.56, 0.64, 1, 1, 1]
        readonly property var easeContent: [0.2, 0.7, 0.3, 1, 1, 1]
        readonly property var easeMascot: [0.4, 0, 0.2, 1, 1, 1]
        readonly property int durFast: 120
        readonly property int durBase: 200
        readonly property int durSlow: 320
        readonly property int durSlide: 450
        readonly property int durProgress: 420
        readonly property int durMascot: 340
        readonly property int durBackExit: 440
    }

    component LayoutTokens: QtObject {
        readonly property int appMaxWidth: 420
        readonly property int navHeight: 56
        readonly property int tabbarHeight: 64
        readonly property int composerHeight: 56
    }

    component ShadowsTokens: QtObject {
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

    component FocusRingTokens: QtObject {
        id: tk

        required property PaletteTokens p
        readonly property color borderColor: tk.p.violet.s200
    }

    component GradientsTokens: QtObject {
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

    // Raw colours by family and step. Screens use the roles in `color`.
    readonly property PaletteTokens palette: PaletteTokens {}

    // Colour roles.
    readonly property ColorTokens color: ColorTokens {
        p: theme.palette
    }

    // Categorical colours, in order.
    readonly property list<color> categorical: [theme.palette.strawberry.s500, theme.palette.honey.s600,
        theme.palette.coffee.s500]

    // Corner radii in points.
    readonly property RadiusTokens radius: RadiusTokens {}

    // Spacing scale: step n is `s<n>` points.
    readonly property SpaceTokens space: SpaceTokens {}

    // Type sizes in points.
    readonly property FontSizeTokens fontSize: FontSizeTokens {}

    // Font weights (CSS numbers, which Qt 6 uses as well).
    readonly property WeightTokens weight: WeightTokens {}

    // Line-height multipliers.
    readonly property LeadingTokens leading: LeadingTokens {}

    // The four design faces, registered under exactly these family names at start-up.
    readonly property FontFamilyTokens fontFamily: FontFamilyTokens {}

    // Motion: cubic-bezier curves as Easing.BezierSpline control lists ([x1, y1, x2, y2, 1, 1]),
    // durations in milliseconds.
    readonly property MotionTokens motion: MotionTokens {}

    // The five curves as functions of progress (0..1), for animations driven by hand.
    readonly property Easings easings: Easings {}

    // Layout constants in points.
    readonly property LayoutTokens layout: LayoutTokens {}

    // Shadows: colour, vertical offset, blur and opacity. `Shadow { shadow: Theme.shadows.md }` draws one.
    readonly property ShadowsTokens shadows: ShadowsTokens {
        p: theme.palette
    }

    // The border colour of a focused control.
    readonly property FocusRingTokens focusRing: FocusRingTokens {
        p: theme.palette
    }

    // Vertical gradients, top to bottom: colours and stop positions.
    readonly property GradientsTokens gradients: GradientsTokens {
        p: theme.palette
        c: theme.color
    }

    // The preset of a gradient name ("violet-top", "violet-strong", "violet-soft", "plain",
    // "surface"); null for any other name.
    function gradient(name: string): GradientPreset {
        switch (name) {
        case "violet-top":
            return theme.gradients.violetTop;
        case "violet-strong":
            return theme.gradients.violetStrong;
        case "violet-soft":
            return theme.gradients.violetSoft;
        case "plain":
            return theme.gradients.plain;
        case "surface":
            return theme.gradients.surface;
        }
        return null;
    }

    // True when the system (or KELO_REDUCE_MOTION=1) asks for reduced motion: animations jump to
    // their end.
    readonly property bool reducedMotion: ReducedMotionController.reducedMotion
}
