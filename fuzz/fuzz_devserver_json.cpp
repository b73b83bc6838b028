// The devserver's JSON request input: a body read as the send and batch routes read it (every entry
// checked field by field), and the generic field readers over whatever the object holds.
#include "devserver/ApiError.h"
#include "devserver/ImService.h"
#include "devserver/JsonInput.h"

#include <cstddef>
#include <cstdint>

using namespace kelo::devserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const JsonInput in = JsonInput::fromBody(body, true);
        try {
            (void)ImService::parseSendInput(in.object());
        } catch (const ApiError &) {
        }
        try {
            const QJsonArray entries = in.requiredArray(QStringLiteral("messages"), 20);
            for (const QJsonValue &entry : entries) {
                (void)ImService::parseSendInput(entry.toObject());
            }
        } catch (const ApiError &) {
        }
        for (auto it = in.object().begin(); it != in.object().end(); ++it) {
            const QString field = it.key();
            try {
                (void)in.optionalText(field, 64);
            } catch (const ApiError &) {
            }
            try {
                (void)in.optionalInteger(field, -1000, 1000);
            } catch (const ApiError &) {
            }
            try {
                (void)in.requiredObject(field);
            } catch (const ApiError &) {
            }
        }
    } catch (const ApiError &) {
    }
    return 0;
}
