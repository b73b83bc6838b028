/*
 * Turns a costume (one part id per slot of the slot table) into compact JSON text and back.
 * decodeCostume reduces incoming text to known parts of the right slot, and encodeCostume writes
 * them back in table order. Decoding and then encoding gives the canonical text that
 * canonicalCostumeValue and costumeSnapshotKey build on. The random and preset builders fill the
 * same parts array that encodeCostume later validates.
 */
#include "chat/costume/CostumeCodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace kelo::chat {

using assets::COSTUME_SLOTS;

namespace {

// The index of a slot key in COSTUME_SLOTS, or -1.
int slotIndex(QAnyStringView slot)
{
    // A linear scan that returns the first slot whose key matches; an unknown key gives -1.
    for (size_t i = 0; i < COSTUME_SLOTS.size(); ++i) {
        if (QAnyStringView::compare(slot, COSTUME_SLOTS[i].key) == 0)
            return int(i);
    }
    return -1;
}

QString bodyOrDefault(const QString &body)
{
    // Slot 0 holds the body, and an empty one falls back to c01, so every encoded or decoded
    // costume carries a body.
    return body.isEmpty() ? QStringLiteral("c01") : body;
}

} // namespace

QString Costume::part(QAnyStringView slot) const
{
    const int i = slotIndex(slot);
    // An unknown slot key reads the same as a slot not worn: an empty text.
    return i < 0 ? QString() : parts[size_t(i)];
}

void Costume::setPart(QAnyStringView slot, const QString &partId)
{
    const int i = slotIndex(slot);
    if (i < 0)
        return;
    // Clearing only works on optional slots; an empty id on a required slot leaves its part
    // unchanged.
    if (partId.isEmpty()) {
        if (COSTUME_SLOTS[size_t(i)].optional)
            parts[size_t(i)].clear();
        return;
    }
    // costumeSlotOf must return this very table entry (compared by address), so an id that belongs
    // to another slot is ignored.
    if (assets::costumeSlotOf(partId) == &COSTUME_SLOTS[size_t(i)])
        parts[size_t(i)] = partId;
}

QStringList Costume::layers() const
{
    QStringList ids;
    // Walks COSTUME_Z_ORDER rather than slot order, so the list comes out bottom layer first;
    // part() maps each key back to its slot.
    for (const QLatin1String slot : assets::COSTUME_Z_ORDER) {
        const QString id = part(slot);
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

Costume defaultCostume()
{
    Costume costume;
    // Only slot 0, the body, is set; every accessory slot stays empty.
    costume.parts[0] = QStringLiteral("c01");
    return costume;
}

QString encodeCostume(const Costume &costume)
{
    // Written by hand: QJsonObject sorts its keys, and the key order is part of the value.
    QString text = QStringLiteral("{\"type\":\"octo\"");
    for (size_t i = 0; i < COSTUME_SLOTS.size(); ++i) {
        // The same slot check as in decoding runs here, so a part placed in the wrong slot is left
        // out of the text instead of being written.
        const QString id = i == 0 ? bodyOrDefault(costume.parts[i]) : costume.parts[i];
        if (id.isEmpty() || assets::costumeSlotOf(id) != &COSTUME_SLOTS[i])
            continue;
        text += QStringLiteral(",\"%1\":\"%2\"").arg(COSTUME_SLOTS[i].key, id);
    }
    text += QLatin1Char('}');
    return text;
}

std::optional<Costume> decodeCostume(const QString &text)
{
    // Cheap rejections before parsing. Leading whitespace fails the '{' test even when the rest is
    // valid JSON.
    if (text.isEmpty() || text.size() > MAX_COSTUME_VALUE_LENGTH || !text.startsWith(QLatin1Char('{')))
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing type, a non-string type or a different string all reject the value.
    if (object.value(QLatin1String("type")) != QJsonValue(QLatin1String(assets::COSTUME_TYPE)))
        return std::nullopt;
    Costume costume;
    for (size_t i = 0; i < COSTUME_SLOTS.size(); ++i) {
        const QJsonValue value = object.value(COSTUME_SLOTS[i].key);
        // Unknown keys are ignored. A slot whose value is not a string, or names a part of another
        // slot, is dropped alone and does not reject the costume.
        if (value.isString() && assets::costumeSlotOf(value.toString()) == &COSTUME_SLOTS[i])
            costume.parts[i] = value.toString();
    }
    costume.parts[0] = bodyOrDefault(costume.parts[0]);
    return costume;
}

bool isCostumeValue(const QString &text)
{
    return decodeCostume(text).has_value();
}

QString canonicalCostumeValue(const QString &text)
{
    const auto costume = decodeCostume(text);
    // Differently spelled texts of one costume map to one string, since extra keys, invalid parts
    // and key order do not survive the decode–encode round trip.
    return costume ? encodeCostume(*costume) : QString();
}

Costume randomCostume(QRandomGenerator &random)
{
    Costume costume;
    for (size_t i = 0; i < COSTUME_SLOTS.size(); ++i) {
        const assets::CostumeSlot &slot = COSTUME_SLOTS[i];
        // generateDouble is in [0, 1), so an optional slot is skipped 45% of the time; a required
        // slot is always filled.
        if (slot.optional && random.generateDouble() >= 0.55)
            continue;
        // bounded(count) gives 0..count-1, so numbers run 1..count. They are zero-padded to two
        // digits: a draw of 6 becomes 07 after the slot's prefix letter.
        const int number = 1 + int(random.bounded(quint32(slot.count)));
        costume.parts[i] = QStringLiteral("%1%2").arg(QLatin1Char(slot.prefix)).arg(number, 2, 10, QLatin1Char('0'));
    }
    return costume;
}

Costume presetCostume(const assets::CostumePreset &preset)
{
    Costume costume;
    // Preset parts are copied verbatim, with neither the slot check nor the body default that
    // decoding applies.
    for (size_t i = 0; i < COSTUME_SLOTS.size(); ++i)
        costume.parts[i] = QString(preset.part(COSTUME_SLOTS[i].key));
    return costume;
}

Costume randomPresetCostume(QRandomGenerator &random)
{
    const auto &presets = assets::COSTUME_PRESETS;
    return presetCostume(presets[random.bounded(quint32(presets.size()))]);
}

QString costumeSnapshotKey(const QString &value)
{
    const QString canonical = canonicalCostumeValue(value);
    if (canonical.isEmpty())
        return {};
    // These are the FNV-1a offset basis and prime. Hashing the canonical text gives every spelling
    // of one costume the same key.
    quint32 hash = 2166136261u;
    for (const QChar unit : canonical) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    // The hash is zero-padded to 8 hex digits, so a hash of 0x1a2b gives "v1-00001a2b".
    return QStringLiteral("v1-%1").arg(hash, 8, 16, QLatin1Char('0'));
}

} // namespace kelo::chat
