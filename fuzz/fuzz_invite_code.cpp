// The invite code parser: pasted messages, links and bare codes, and what the code cells take from
// an edit; a code it finds goes into an invite link.
#include "core/BuildIdentity.h"
#include "core/invite/Invitations.h"

#include <cstddef>
#include <cstdint>

// The market region only decides the link's form; the build's own is not linked into this target.
bool kelo::core::isOverseas()
{
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto code = kelo::core::parseDeferredInviteCode(text)) {
        (void)kelo::core::buildInviteUrl(*code);
    }
    (void)kelo::core::inviteCodeFromInput(text, QStringLiteral("AB23"));
    return 0;
}
