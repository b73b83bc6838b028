// The devserver's multipart/form-data reader: the first line is the Content-Type header, the rest
// the body.
#include "devserver/ApiError.h"
#include "devserver/Multipart.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray header = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    try {
        const auto parts = kelo::devserver::parseMultipartForm(header, body);
        for (const auto &part : parts) {
            (void)kelo::devserver::findPart(parts, part.name);
        }
    } catch (const kelo::devserver::ApiError &) {
        // A refusal (400) is the answer to a bad form.
    }
    return 0;
}
