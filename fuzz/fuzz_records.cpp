// The service's records: the first byte picks a schema, the rest is the JSON text it reads. Parsed
// messages also go through the content accessors the chat screen uses.
#include "core/Errors.h"
#include "core/records/AuthRecords.h"
#include "core/records/CardRecords.h"
#include "core/records/ConversationRecords.h"
#include "core/records/IslandRecords.h"
#include "core/records/LaunchRecords.h"
#include "core/records/MessageRecords.h"
#include "messaging/MessageContent.h"

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

using namespace kelo::core;

namespace {

// Runs each content accessor over one parsed message. Only a message that parses as a card payload
// reaches the choice-list parser.
void readContent(const ImMessage &message)
{
    (void)kelo::messaging::messageText(message);
    (void)kelo::messaging::messageImage(message);
    (void)kelo::messaging::messageVoice(message);
    if (const auto card = kelo::messaging::parseCardMessagePayload(message)) {
        (void)kelo::messaging::parseChoiceListCard(*card);
    }
}

const std::vector<std::function<void(QByteArrayView)>> &readers()
{
    // Built once on the first call. The first byte modulo the entry count picks an entry, so
    // adding or reordering entries changes which schema an existing corpus input reaches.
    static const std::vector<std::function<void(QByteArrayView)>> all {
        [](QByteArrayView json) {
            // The page and batch readers pass every parsed message on to readContent; the other
            // schemas are only parsed.
            for (const ImMessage &m : imMessagePageSchema.parseText(json).items) {
                readContent(m);
            }
        },
        [](QByteArrayView json) {
            for (const ImMessage &m : imMessageBatchResponseSchema.parseText(json)) {
                readContent(m);
            }
        },
        [](QByteArrayView json) { (void)spaceCardSchema.parseText(json); },
        [](QByteArrayView json) { (void)launchConfigSchema.parseText(json); },
        [](QByteArrayView json) { (void)imParticipantListSchema.parseText(json); },
        [](QByteArrayView json) { (void)imInboxListSchema.parseText(json); },
        [](QByteArrayView json) { (void)imOutboxEventSchema.parseText(json); },
        [](QByteArrayView json) { (void)cardMessagePayloadSchema.parseText(json); },
        [](QByteArrayView json) { (void)groupSummarySchema.parseText(json); },
        [](QByteArrayView json) { (void)pendingLinkListSchema.parseText(json); },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no selector byte.
    if (size < 1) {
        return 0;
    }
    const auto &all = readers();
    // With ten readers, a first byte of 0x0C (12) selects reader 2, the space card schema.
    const auto &reader = all.at(data[0] % all.size());
    try {
        // The view skips the selector byte and covers the remaining size-1 bytes without copying
        // them.
        reader(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    } catch (const Error &) {
        // Refused input: what a parser must do with it. Anything else thrown is a finding.
    }
    return 0;
}
