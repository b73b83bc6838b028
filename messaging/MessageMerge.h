#pragma once

#include "core/records/MessageRecords.h"

#include <QList>

// Message lists are kept unique by `messageId` and ordered by `conversationSeq`.
namespace kelo::messaging {

using MessageList = QList<core::ImMessage>;

// Every message of both lists, one per `messageId`: where both hold an id, the incoming record
// replaces the base record whole. Sorted by `conversationSeq` ascending; equal sequence numbers keep
// their order of first appearance (base first, then the new ids of `incoming` in their order).
//
// The base must be unique by id (every list this function returns is).
//
// The base is taken by value: callers that replace a list they own pass it with std::move and the
// merge works in place; otherwise the caller's list is copied and left as it was.
MessageList mergeMessages(MessageList base, const MessageList &incoming);

// The largest `conversationSeq`; 0 for an empty list and when every number is 0 or less.
double maxSeq(const MessageList &messages);

} // namespace kelo::messaging
