pragma ComponentBehavior: Bound
import QtQuick

// A table of design tokens; Theme holds the one instance.
QtObject {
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
