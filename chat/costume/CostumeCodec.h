#pragma once

#include "assets/CostumeCatalog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QRandomGenerator;

// The costume value: a body and up to seven accessories, carried as compact JSON text in the
// ordinary `avatar` fields. Values come from other people, the service and links, so decoding
// accepts only known part ids of the right slot and never fails loudly.
namespace kelo::chat {

// One part id per slot, in COSTUME_SLOTS order; an empty text is a slot not worn. `body` is never
// empty in a decoded or built costume.
struct Costume {
    std::array<QString, assets::COSTUME_SLOTS.size()> parts;

    QString part(QAnyStringView slot) const;
    // Sets or (with an empty id) clears a slot; an id of another slot or an unknown slot key is ignored.
    void setPart(QAnyStringView slot, const QString &partId);
    // The worn parts in drawing order (bottom first).
    QStringList layers() const;

    bool operator==(const Costume &) const = default;
};

// Costume values longer than this are not read (a real value is under 140 characters).
inline constexpr qsizetype MAX_COSTUME_VALUE_LENGTH = 1024;

Costume defaultCostume();
// `{"type":"octo",` then the worn slots in slot-table order.
QString encodeCostume(const Costume &costume);
// Null for anything that is not a costume value; invalid slots are dropped, a missing body is c01.
std::optional<Costume> decodeCostume(const QString &text);
bool isCostumeValue(const QString &text);
// The canonical text of a value, or empty when it is not one (equal costumes, equal texts).
QString canonicalCostumeValue(const QString &text);

// A random body; every other slot worn with probability 0.55, its part uniformly drawn.
Costume randomCostume(QRandomGenerator &random);
Costume presetCostume(const assets::CostumePreset &preset);
Costume randomPresetCostume(QRandomGenerator &random);

// The snapshot key of a value: "v1-" and the 32-bit FNV-1a hash of the canonical value's UTF-16
// code units, as 8 lower-case hex digits. Empty for a text that is not a costume value.
QString costumeSnapshotKey(const QString &value);

} // namespace kelo::chat
