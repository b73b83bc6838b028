/*
 * Declares the schemas for card messages, choice-list cards, their items and tickets. openRecord
 * keeps keys this build does not know in each struct's extra member. cardKnownActionSchema is
 * written by hand as a parse and serialise pair, because which payload key holds the target
 * depends on the action's type. Schemas named through ref are defined above their users, which the
 * top-to-bottom initialisation of this file requires.
 */
#include "core/records/CardRecords.h"

#include "core/records/MessageRecords.h"

namespace kelo::core {

using namespace schema;

// schema must equal the IM_CARD_PAYLOAD_SCHEMA constant from MessageRecords.h. The nested card
// schema is built in place and not named.
const Schema<CardMessagePayload> cardMessagePayloadSchema = openRecord<CardMessagePayload>(&CardMessagePayload::extra,
    required("schema", &CardMessagePayload::schema, literal(QString::fromLatin1(IM_CARD_PAYLOAD_SCHEMA))),
    optional("cardInstanceId", &CardMessagePayload::cardInstanceId, text()),
    optional("fallbackText", &CardMessagePayload::fallbackText, text()),
    required("card", &CardMessagePayload::card,
        openRecord<Card>(&Card::extra, required("type", &Card::type, text()),
            optional("version", &Card::version, text()), optional("locale", &Card::locale, text()),
            optional("data", &Card::data, anyObject()))),
    optional("meta", &CardMessagePayload::meta, anyObject()));

const Schema<CardChoiceItem> cardChoiceItemSchema = openRecord<CardChoiceItem>(&CardChoiceItem::extra,
    required("id", &CardChoiceItem::id, text()), optional("icon", &CardChoiceItem::icon, text()),
    required("title", &CardChoiceItem::title, text()), optional("subtitle", &CardChoiceItem::subtitle, text()),
    optional("action", &CardChoiceItem::action,
        openRecord<CardItemAction>(&CardItemAction::extra, required("type", &CardItemAction::type, text()))));

// Built from a parse lambda and a serialise lambda instead of the record combinators.
const Schema<CardKnownAction> cardKnownActionSchema(
    [](const QJsonValue &value) {
        if (!value.isObject()) {
            detail::failType("object", value);
        }
        const QJsonObject object = value.toObject();
        // type must be one of the three actions, and its errors are keyed "type".
        const QString type
            = detail::parseField(oneOf({QStringLiteral("newPage"), QStringLiteral("showImage"), QStringLiteral("say")}),
                object.value(QLatin1String("type")), QLatin1String("type"));
        // newPage takes "link", showImage takes "imageUrl", and say takes "text".
        const char *targetKey = type == QLatin1String("newPage") ? "link"
            : type == QLatin1String("showImage")                 ? "imageUrl"
                                                                 : "text";
        const QJsonValue payloadValue = object.value(QLatin1String("payload"));
        // A missing payload fails as required; a payload of the wrong kind fails in parseField
        // below.
        if (payloadValue.isUndefined()) {
            throw ValidationError(QStringLiteral("payload"), QStringLiteral("required"));
        }
        QJsonObject payload = detail::parseField(anyObject(), payloadValue, QLatin1String("payload"));
        const QJsonValue targetValue = payload.value(QLatin1String(targetKey));
        if (targetValue.isUndefined()) {
            // The error key names the full path, e.g. "payload.link".
            throw ValidationError(QStringLiteral("payload.") + QLatin1String(targetKey), QStringLiteral("required"));
        }
        QString target;
        try {
            target = nonEmptyText().parse(targetValue);
        } catch (ValidationError &error) {
            // Keys are prepended innermost first, so the reported path reads payload, then the
            // target key.
            error.prependKey(QLatin1String(targetKey));
            error.prependKey(QLatin1String("payload"));
            throw;
        }
        // The parsed target replaces the raw value, so payload and target agree.
        payload.insert(QLatin1String(targetKey), target);
        return CardKnownAction {type, target, payload};
    },
    [](const CardKnownAction &action) {
        // Only type and payload are written, because the target already sits inside payload.
        return QJsonValue(
            QJsonObject {{QStringLiteral("type"), action.type}, {QStringLiteral("payload"), action.payload}});
    });

// Every ticket field is optional, but a member needs a name and a code needs a value.
const Schema<CardTicket> cardTicketSchema = openRecord<CardTicket>(&CardTicket::extra,
    optional("statusText", &CardTicket::statusText, text()),
    optional("members", &CardTicket::members,
        listOf(openRecord<CardTicketMember>(&CardTicketMember::extra, required("name", &CardTicketMember::name, text()),
            optional("avatarKey", &CardTicketMember::avatarKey, text())))),
    optional("foundedAt", &CardTicket::foundedAt, text()),
    optional("code", &CardTicket::code,
        openRecord<CardTicketCode>(&CardTicketCode::extra, required("value", &CardTicketCode::value, text()),
            optional("voided", &CardTicketCode::voided, boolean()))));

// items and ticket reuse the named schemas defined above.
const Schema<CardChoiceListData> cardChoiceListDataSchema = openRecord<CardChoiceListData>(&CardChoiceListData::extra,
    optional("badge", &CardChoiceListData::badge, text()),
    optional("heroImage", &CardChoiceListData::heroImage,
        openRecord<CardHeroImage>(&CardHeroImage::extra, required("url", &CardHeroImage::url, text()),
            optional("aspectRatio", &CardHeroImage::aspectRatio, text()))),
    optional("overline", &CardChoiceListData::overline, text()), optional("title", &CardChoiceListData::title, text()),
    optional("description", &CardChoiceListData::description, text()),
    optional("items", &CardChoiceListData::items, listOf(ref(cardChoiceItemSchema))),
    optional("footerHint", &CardChoiceListData::footerHint, text()),
    optional("ticket", &CardChoiceListData::ticket, ref(cardTicketSchema)));

} // namespace kelo::core
