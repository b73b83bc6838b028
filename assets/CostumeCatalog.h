#pragma once

#include <QAnyStringView>
#include <QLatin1String>
#include <QRect>
#include <QStringList>

#include <array>

// The costume part catalogue: slots, part ids, drawing order, presets and the measured box of every
// layer. Each part is a full 600 x 700 layer (costumePartSource() in AssetPaths.h).
namespace kelo::assets {

inline constexpr int COSTUME_CANVAS_WIDTH = 600;
inline constexpr int COSTUME_CANVAS_HEIGHT = 700;
inline constexpr double CANVAS_RATIO = 7.0 / 6.0;
inline constexpr QLatin1String COSTUME_TYPE("octo");

struct CostumeSlot {
    QLatin1String key;
    int z; // layer position, 1 = bottom
    bool optional;
    char prefix; // first letter of the slot's part ids
    int count; // part ids run from prefix01 to prefix<count>
    QLatin1String thumbnail; // the part shown on the slot's tab
};

// In the order of the editor's tabs and of the keys of an encoded costume.
inline constexpr std::array<CostumeSlot, 8> COSTUME_SLOTS {{
    {QLatin1String("body"), 1, false, 'c', 16, QLatin1String("c01")},
    {QLatin1String("expression"), 3, true, 'w', 15, QLatin1String("w11")},
    {QLatin1String("glasses"), 5, true, 'e', 12, QLatin1String("e06")},
    {QLatin1String("mustache"), 4, true, 'k', 4, QLatin1String("k02")},
    {QLatin1String("hat"), 8, true, 'h', 22, QLatin1String("h06")},
    {QLatin1String("necklace"), 2, true, 'a', 7, QLatin1String("a04")},
    {QLatin1String("held"), 6, true, 't', 15, QLatin1String("t08")},
    {QLatin1String("pet"), 7, true, 'p', 14, QLatin1String("p01")},
}};

// Drawing order, bottom first.
inline constexpr std::array<QLatin1String, 8> COSTUME_Z_ORDER {
    QLatin1String("body"),
    QLatin1String("necklace"),
    QLatin1String("expression"),
    QLatin1String("mustache"),
    QLatin1String("glasses"),
    QLatin1String("held"),
    QLatin1String("pet"),
    QLatin1String("hat"),
};

// A preset outfit; a slot left empty is not worn.
struct CostumePreset {
    QLatin1String id;
    QLatin1String body;
    QLatin1String expression;
    QLatin1String glasses;
    QLatin1String mustache;
    QLatin1String hat;
    QLatin1String necklace;
    QLatin1String held;
    QLatin1String pet;

    // The part worn in a slot (by key), empty when none.
    QLatin1String part(QAnyStringView slot) const;
};

using L1 = QLatin1String;
inline constexpr std::array<CostumePreset, 11> COSTUME_PRESETS {{
    {.id = L1("cupcake"), .body = L1("c01"), .expression = L1("w13"), .hat = L1("h19"), .held = L1("t01")},
    {.id = L1("turtle"),
        .body = L1("c04"),
        .expression = L1("w12"),
        .hat = L1("h20"),
        .necklace = L1("a06"),
        .held = L1("t02")},
    {.id = L1("beret"),
        .body = L1("c06"),
        .expression = L1("w07"),
        .glasses = L1("e02"),
        .hat = L1("h15"),
        .pet = L1("p02")},
    {.id = L1("scientist"),
        .body = L1("c14"),
        .expression = L1("w07"),
        .glasses = L1("e03"),
        .necklace = L1("a07"),
        .held = L1("t09")},
    {.id = L1("snorkel"),
        .body = L1("c05"),
        .expression = L1("w08"),
        .glasses = L1("e05"),
        .hat = L1("h05"),
        .necklace = L1("a01")},
    {.id = L1("shutterbug"),
        .body = L1("c15"),
        .expression = L1("w09"),
        .glasses = L1("e10"),
        .hat = L1("h04"),
        .necklace = L1("a02"),
        .held = L1("t14")},
    {.id = L1("catdad"), .body = L1("c16"), .expression = L1("w10"), .mustache = L1("k01"), .pet = L1("p05")},
    {.id = L1("captain"),
        .body = L1("c10"),
        .expression = L1("w01"),
        .mustache = L1("k02"),
        .hat = L1("h03"),
        .necklace = L1("a03"),
        .pet = L1("p12")},
    {.id = L1("princess"), .body = L1("c07"), .expression = L1("w04"), .hat = L1("h22"), .necklace = L1("a05")},
    {.id = L1("detective"),
        .body = L1("c11"),
        .expression = L1("w10"),
        .glasses = L1("e09"),
        .hat = L1("h01"),
        .necklace = L1("a04")},
    {.id = L1("popstar"),
        .body = L1("c08"),
        .expression = L1("w02"),
        .hat = L1("h09"),
        .necklace = L1("a07"),
        .held = L1("t13")},
}};

// Every part id (105), slot by slot in COSTUME_SLOTS order.
QStringList costumePartIds();
// The part ids of one slot; empty for an unknown slot key.
QStringList costumePartIds(QAnyStringView slot);
// The slot a part belongs to (by its first letter), or nullptr when the id names no part.
const CostumeSlot *costumeSlotOf(QAnyStringView partId);
bool isCostumePart(QAnyStringView partId);
// COSTUME_BOUNDS: the box of the part's visible drawing on the 600 x 700 canvas, measured from the
// layer by the build; a null rect for an unknown id.
QRect costumeBounds(QAnyStringView partId);

} // namespace kelo::assets
