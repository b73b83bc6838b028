pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The design tokens. Every colour, radius, size and curve a screen draws with comes from here.
// Token names that start with a digit ("2xl", "3xl", "2xs") are spelled out: xxl, xxxl, xxs.
QtObject {
    id: theme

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
