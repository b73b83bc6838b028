#pragma once

#include "core/schema/Schema.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Card messages: the payload every card shares, and the onboarding choice-list card. Card records
// are open: fields this build does not know are kept in `extra`.
namespace kelo::core {

struct Card {
    QString type;
    std::optional<QString> version;
    std::optional<QString> locale;
    std::optional<QJsonObject> data;
    QJsonObject extra;
};

// The displayPayload of a "CARD" message.
struct CardMessagePayload {
    QString schema; // exactly "kelo.card.message.v1"
    std::optional<QString> cardInstanceId;
    std::optional<QString> fallbackText;
    Card card;
    std::optional<QJsonObject> meta;
    QJsonObject extra;
};
extern const schema::Schema<CardMessagePayload> cardMessagePayloadSchema;

struct CardItemAction {
    QString type;
    QJsonObject extra;
};

struct CardChoiceItem {
    QString id;
    std::optional<QString> icon;
    QString title;
    std::optional<QString> subtitle;
    std::optional<CardItemAction> action;
    QJsonObject extra;
};
extern const schema::Schema<CardChoiceItem> cardChoiceItemSchema;

// One of the actions a card entry can carry, told apart by `type`:
//   "newPage" with payload `link`, "showImage" with `imageUrl`, "say" with `text`
// (each trimmed, not empty). `target` is that value; `payload` is the whole open payload.
struct CardKnownAction {
    QString type;
    QString target;
    QJsonObject payload;
};
extern const schema::Schema<CardKnownAction> cardKnownActionSchema;

struct CardTicketMember {
    QString name;
    std::optional<QString> avatarKey;
    QJsonObject extra;
};
struct CardTicketCode {
    QString value;
    std::optional<bool> voided;
    QJsonObject extra;
};
// The boarding-pass ticket shown in a card.
struct CardTicket {
    std::optional<QString> statusText;
    std::optional<QList<CardTicketMember>> members;
    std::optional<QString> foundedAt;
    std::optional<CardTicketCode> code;
    QJsonObject extra;
};
extern const schema::Schema<CardTicket> cardTicketSchema;

struct CardHeroImage {
    QString url;
    std::optional<QString> aspectRatio;
    QJsonObject extra;
};

// The `data` of a card whose type is "onboarding.choice_list".
struct CardChoiceListData {
    std::optional<QString> badge;
    std::optional<CardHeroImage> heroImage;
    std::optional<QString> overline;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QList<CardChoiceItem>> items;
    std::optional<QString> footerHint;
    std::optional<CardTicket> ticket;
    QJsonObject extra;
};
extern const schema::Schema<CardChoiceListData> cardChoiceListDataSchema;

} // namespace kelo::core
