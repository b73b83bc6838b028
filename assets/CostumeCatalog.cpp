/*
 * Checks costume part ids against the slot table, lists every id a slot can hold, and looks up
 * each part's drawn box in a table generated at build time. An id is valid when it is the slot's
 * prefix letter followed by two ASCII digits within the slot's count. Every lookup checks that
 * first, so costumeBounds never searches the bounds table for a malformed id. All searches are
 * linear over small fixed arrays.
 */
#include "CostumeCatalog.h"

#include <algorithm>

namespace kelo::assets {

namespace {

struct BoundsRow {
    const char16_t *id;
    int x;
    int y;
    int width;
    int height;
};

// Measured from the layers at build time by tools/artwork/costume_bounds.cpp.
constexpr BoundsRow kBounds[] = {
#include "CostumeBounds.inc"
};

// "c07" -> 7 when the id has the slot's prefix and two digits in 01..count; 0 otherwise.
int partNumber(const QString &partId, const CostumeSlot &slot)
{
    // "c07" against the body slot passes: three characters and prefix 'c'. Then 0 and 7 give 7,
    // which lies within 1..16. "c00" and "c17" give 0.
    if (partId.size() != 3 || partId.at(0) != QLatin1Char(slot.prefix))
        return 0;
    const QChar tens = partId.at(1), ones = partId.at(2);
    // isDigit accepts digits from other scripts as well, and those have code points above '9', so
    // the extra checks keep the arithmetic below to ASCII.
    if (!tens.isDigit() || !ones.isDigit() || tens.unicode() > u'9' || ones.unicode() > u'9')
        return 0;
    const int number = (tens.unicode() - u'0') * 10 + (ones.unicode() - u'0');
    return number >= 1 && number <= slot.count ? number : 0;
}

QStringList idsOf(const CostumeSlot &slot)
{
    QStringList ids;
    for (int n = 1; n <= slot.count; ++n)
        ids << QStringLiteral("%1%2").arg(QLatin1Char(slot.prefix)).arg(n, 2, 10, QLatin1Char('0'));
    return ids;
}

} // namespace

QLatin1String CostumePreset::part(QAnyStringView slot) const
{
    // Maps each slot key to this preset's field; a key not in the list returns an empty string,
    // the same as an unworn slot.
    const std::array<std::pair<QLatin1String, QLatin1String>, 8> parts {{
        {QLatin1String("body"), body},
        {QLatin1String("expression"), expression},
        {QLatin1String("glasses"), glasses},
        {QLatin1String("mustache"), mustache},
        {QLatin1String("hat"), hat},
        {QLatin1String("necklace"), necklace},
        {QLatin1String("held"), held},
        {QLatin1String("pet"), pet},
    }};
    for (const auto &[key, id] : parts) {
        if (QAnyStringView::compare(slot, key) == 0)
            return id;
    }
    return {};
}

QStringList costumePartIds()
{
    QStringList ids;
    for (const CostumeSlot &slot : COSTUME_SLOTS)
        ids << idsOf(slot);
    return ids;
}

QStringList costumePartIds(QAnyStringView slot)
{
    for (const CostumeSlot &candidate : COSTUME_SLOTS) {
        if (QAnyStringView::compare(slot, candidate.key) == 0)
            return idsOf(candidate);
    }
    return {};
}

const CostumeSlot *costumeSlotOf(QAnyStringView partId)
{
    const QString id = partId.toString();
    // Returns the first slot that accepts the id. A valid id starts with its slot's own prefix, so
    // it can match only a slot with that letter.
    for (const CostumeSlot &slot : COSTUME_SLOTS) {
        if (partNumber(id, slot) > 0)
            return &slot;
    }
    return nullptr;
}

bool isCostumePart(QAnyStringView partId)
{
    return costumeSlotOf(partId) != nullptr;
}

QRect costumeBounds(QAnyStringView partId)
{
    if (!isCostumePart(partId))
        return {};
    const auto row = std::find_if(std::begin(kBounds), std::end(kBounds),
        [&](const BoundsRow &r) { return QAnyStringView::compare(partId, QStringView(r.id)) == 0; });
    // A valid id with no row in the generated table also gives a null rect.
    if (row == std::end(kBounds))
        return {};
    return QRect(row->x, row->y, row->width, row->height);
}

} // namespace kelo::assets
