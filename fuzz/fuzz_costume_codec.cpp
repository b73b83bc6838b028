// Costume values as they come from other people, the service and links: decoding never fails loudly,
// and whatever it accepts survives its own encoding unchanged (so two clients draw the same octopus).
#include "chat/costume/CostumeCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kelo::chat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Costume> costume = decodeCostume(text);
    const QString canonical = canonicalCostumeValue(text);
    if (!costume) {
        if (!canonical.isEmpty() || !costumeSnapshotKey(text).isEmpty())
            std::abort(); // refused by one reader, accepted by another
        return 0;
    }
    if (costume->part("body").isEmpty())
        std::abort();
    const QString encoded = encodeCostume(*costume);
    if (encoded != canonical || decodeCostume(encoded) != costume || canonicalCostumeValue(encoded) != encoded)
        std::abort();
    if (costumeSnapshotKey(text) != costumeSnapshotKey(encoded))
        std::abort();
    (void)costume->layers();
    return 0;
}
