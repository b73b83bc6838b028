/*
 * Covers the gift catalogue, sending food gifts on an island, gift history, and direct shell
 * transfers to an island's agent, with all payment going through WalletLedger. send and
 * transferToAgent each run in one Transaction and are idempotent per user and request id: a repeat
 * with the same arguments answers from the stored row, and one with different arguments is a
 * conflict. A new gift passes, in order, the feature switch, island membership, the SKU lookup, a
 * per-island cooldown, a daily limit per service day and the balance. It then debits the sender,
 * credits the island's agent and records the gift. giftSent is emitted only after commit.
 */
#include "devserver/GiftService.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/Ids.h"
#include "devserver/ServerSettings.h"
#include "devserver/WalletLedger.h"

#include <QJsonArray>

namespace kelo::devserver {

GiftService::GiftService(Database &db, const Clock &clock, WalletLedger &wallet, const ServerSettings &settings,
    QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
    , m_wallet(wallet)
    , m_settings(settings)
    , m_zone(std::move(zone))
{
}

QJsonObject GiftService::catalogue()
{
    // Only active SKUs are listed, ordered by sort_order and then code; iconUrl is left out when
    // it is NULL.
    QJsonArray skus;
    QSqlQuery q = m_db.run(QStringLiteral("SELECT code, name_zh, name_en, price_shells, icon_url, sort_order FROM "
                                          "gift_skus WHERE active = 1 ORDER BY sort_order, code"));
    while (q.next()) {
        QJsonObject sku {{QStringLiteral("code"), q.value(0).toString()},
            {QStringLiteral("nameZh"), q.value(1).toString()}, {QStringLiteral("nameEn"), q.value(2).toString()},
            {QStringLiteral("priceShells"), q.value(3).toLongLong()},
            {QStringLiteral("sortOrder"), q.value(5).toLongLong()}};
        if (!q.value(4).isNull())
            sku.insert(QStringLiteral("iconUrl"), q.value(4).toString());
        skus.append(sku);
    }
    // giftEnabled is reported even when false.
    return {{QStringLiteral("giftEnabled"), m_settings.giftEnabled}, {QStringLiteral("skus"), skus}};
}

// For example, with a 60000 ms cooldown, createdAt 1000 and now 2500: until is 61000, left is
// 58500, and the seconds are (58500+999)/1000 = 59, rounded up. When nothing is left, both
// cooldown keys are omitted.
QJsonObject GiftService::sendResult(qint64 recordId, qint64 createdAt, const QString &userNo)
{
    // The pause is told both ways: the moment it ends (ms since the epoch) and the whole seconds left.
    const qint64 until = createdAt + m_settings.giftCooldownMs;
    const qint64 left = std::max<qint64>(0, until - m_clock.nowMs());
    QJsonObject result {{QStringLiteral("recordId"), recordId}, {QStringLiteral("balance"), m_wallet.balance(userNo)}};
    if (left > 0) {
        result.insert(QStringLiteral("cooldownUntil"), until);
        result.insert(QStringLiteral("cooldownSeconds"), (left + 999) / 1000);
    }
    return result;
}

QJsonObject GiftService::send(
    const QString &userNo, const QString &spaceNo, const QString &requestId, const QString &skuCode)
{
    // Every throw below leaves before commit() is reached.
    Transaction tx(m_db);
    // A repeat first: it answers what the first request did, even if the rules have changed since.
    QSqlQuery seen = m_db.run(QStringLiteral("SELECT id, space_no, sku_code, created_at FROM gift_records WHERE "
                                             "from_user_no = ? AND request_id = ?"),
        {userNo, requestId});
    if (seen.next()) {
        // A different island or SKU under the same request id is a conflict. The same ones get the
        // original record, with its cooldown counted from the original time.
        if (seen.value(1).toString() != spaceNo || seen.value(2).toString() != skuCode)
            throw ApiError::conflict(
                codes::RequestConflict, QStringLiteral("This request id was already used for another gift"));
        const QJsonObject result = sendResult(seen.value(0).toLongLong(), seen.value(3).toLongLong(), userNo);
        tx.commit();
        return result;
    }
    if (!m_settings.giftEnabled)
        throw ApiError(403, codes::GiftDisabled, QStringLiteral("Gifting is not available"));
    // The returned group is kept only to decide whether giftSent is emitted.
    const QString group = requireIslandMember(m_db, userNo, spaceNo);
    QSqlQuery sku
        = m_db.run(QStringLiteral("SELECT name_zh, name_en, price_shells FROM gift_skus WHERE code = ? AND active = 1"),
            {skuCode});
    if (!sku.next())
        throw ApiError(400, codes::GiftSkuInvalid, QStringLiteral("No such food: %1").arg(skuCode.left(32)));
    const QString nameZh = sku.value(0).toString();
    const QString nameEn = sku.value(1).toString();
    const qint64 price = sku.value(2).toLongLong();

    const qint64 now = m_clock.nowMs();
    const auto last = m_db.scalar(
        QStringLiteral("SELECT MAX(created_at) FROM gift_records WHERE from_user_no = ? AND space_no = ?"),
        {userNo, spaceNo});
    // MAX over no rows gives NULL, which means no cooldown. With 60000 ms and the last gift at
    // 1000, now 60999 is refused and now 61000 is allowed.
    if (last && !last->isNull() && last->toLongLong() + m_settings.giftCooldownMs > now)
        throw ApiError::conflict(codes::GiftCooldown, QStringLiteral("The octopus is still eating the last gift"));
    // The service day in m_zone is both counted here and stored with the new record.
    const QString day = serviceDay(now, m_zone);
    const int today = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM gift_records WHERE from_user_no = ? AND "
                                                 "space_no = ? AND day = ?"),
                              {userNo, spaceNo, day})
                          ->toInt();
    // With a limit of 3, the fourth gift on the same island and day is refused.
    if (today >= m_settings.giftDailyLimit)
        throw ApiError::conflict(codes::GiftDailyLimit, QStringLiteral("That is enough gifts for today"));
    // The request id is the debit's reference, and the agent is credited the same price.
    if (!m_wallet.debit(userNo, price, QStringLiteral("GIFT"), requestId))
        throw ApiError::conflict(codes::InsufficientBalance, QStringLiteral("Not enough shells"));
    m_wallet.creditAgent(spaceNo, price);

    // Uses the member's island nickname unless it is empty, then the user's nickname, and gives an
    // empty name when no row matches.
    const QString senderName
        = m_db.scalar(QStringLiteral("SELECT COALESCE(NULLIF(m.nickname, ''), u.nickname, '') FROM space_members m "
                                     "JOIN users u ON u.user_no = m.user_no WHERE m.space_no = ? AND m.user_no = ?"),
                  {spaceNo, userNo})
              .value_or(QString())
              .toString();
    QSqlQuery inserted = m_db.run(
        QStringLiteral("INSERT INTO gift_records (space_no, from_user_no, from_display_name, sku_code, sku_name_zh, "
                       "sku_name_en, price_shells, request_id, day, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {spaceNo, userNo, senderName, skuCode, nameZh, nameEn, price, requestId, day, now});
    // The new row's id becomes the recordId in the answer.
    const qint64 recordId = inserted.lastInsertId().toLongLong();
    const QJsonObject result = sendResult(recordId, now, userNo);
    tx.commit();
    // The signal waits until after commit, and is skipped when the group is empty.
    if (!group.isEmpty())
        emit giftSent(spaceNo, group, senderName, nameEn);
    return result;
}

QJsonObject GiftService::records(const QString &userNo, const QString &spaceNo, int page, int size)
{
    requireIslandMember(m_db, userNo, spaceNo);
    // The page is zero-based: the offset is page*size, computed in 64 bits so a large page does
    // not overflow int.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT id, from_user_no, from_display_name, sku_code, sku_name_zh, "
                                          "sku_name_en, price_shells, created_at FROM gift_records WHERE space_no = ? "
                                          "ORDER BY id DESC LIMIT ? OFFSET ?"),
        {spaceNo, size, static_cast<qint64>(page) * size});
    QJsonArray list;
    while (q.next()) {
        QJsonObject r {{QStringLiteral("id"), q.value(0).toLongLong()},
            {QStringLiteral("fromUserId"), q.value(1).toLongLong()}, {QStringLiteral("skuCode"), q.value(3).toString()},
            {QStringLiteral("skuNameZh"), q.value(4).toString()}, {QStringLiteral("skuNameEn"), q.value(5).toString()},
            {QStringLiteral("priceShells"), q.value(6).toLongLong()},
            {QStringLiteral("createdAt"), isoTime(q.value(7).toLongLong())}};
        // fromDisplayName is left out when the stored name is empty.
        if (!q.value(2).toString().isEmpty())
            r.insert(QStringLiteral("fromDisplayName"), q.value(2).toString());
        list.append(r);
    }
    // The total counts every gift of the island, not just this page.
    const qint64 total
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM gift_records WHERE space_no = ?"), {spaceNo})->toLongLong();
    return {{QStringLiteral("records"), list}, {QStringLiteral("total"), total}};
}

QJsonObject GiftService::transferToAgent(
    const QString &userNo, const QString &requestId, const QString &spaceNo, qint64 amount)
{
    Transaction tx(m_db);
    QSqlQuery seen = m_db.run(
        QStringLiteral("SELECT journal_id, space_no, amount FROM agent_transfers WHERE user_no = ? AND request_id = ?"),
        {userNo, requestId});
    // A repeat returns the stored journal id but the balances as they are now.
    if (seen.next()) {
        if (seen.value(1).toString() != spaceNo || seen.value(2).toLongLong() != amount)
            throw ApiError::conflict(
                codes::RequestConflict, QStringLiteral("This request id was already used for another transfer"));
        const QJsonObject result {{QStringLiteral("journalId"), seen.value(0).toString()},
            {QStringLiteral("myBalance"), m_wallet.balance(userNo)},
            {QStringLiteral("agentBalance"), m_wallet.agentBalance(spaceNo)}};
        tx.commit();
        return result;
    }
    if (!m_settings.transferEnabled)
        throw ApiError(403, codes::TransferDisabled, QStringLiteral("Transfers are not available"));
    // The range is inclusive: 1 and 100000 are both accepted.
    if (amount < 1 || amount > 100000)
        throw ApiError(400, codes::InvalidAmount, QStringLiteral("The amount must be from 1 to 100000 shells"));
    requireIslandMember(m_db, userNo, spaceNo);
    // The island must have an agent_name to receive shells.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM spaces WHERE space_no = ? AND agent_name IS NOT NULL"), {spaceNo}))
        throw ApiError(404, codes::AgentNotFound, QStringLiteral("This island has no agent"));
    // A fresh random journal id is the debit's reference; the request id is stored beside it to
    // answer repeats.
    const QString journalId = ids::randomHex(12);
    if (!m_wallet.debit(userNo, amount, QStringLiteral("TRANSFER"), journalId))
        throw ApiError::conflict(codes::InsufficientBalance, QStringLiteral("Not enough shells"));
    m_wallet.creditAgent(spaceNo, amount);
    m_db.run(QStringLiteral("INSERT INTO agent_transfers (journal_id, user_no, request_id, space_no, amount, "
                            "created_at) VALUES (?, ?, ?, ?, ?, ?)"),
        {journalId, userNo, requestId, spaceNo, amount, m_clock.nowMs()});
    const QJsonObject result {{QStringLiteral("journalId"), journalId},
        {QStringLiteral("myBalance"), m_wallet.balance(userNo)},
        {QStringLiteral("agentBalance"), m_wallet.agentBalance(spaceNo)}};
    tx.commit();
    return result;
}

QJsonObject GiftService::agentWallet(const QString &userNo, const QString &spaceNo)
{
    // Only island members may read the agent's balance.
    requireIslandMember(m_db, userNo, spaceNo);
    return {{QStringLiteral("balance"), m_wallet.agentBalance(spaceNo)}};
}

} // namespace kelo::devserver
