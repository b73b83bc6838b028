/*
 * Answers each paid gift with a thank-you from the island agent: the constructor subscribes to the
 * gift service's signal, waits the configured delay, then posts a text message into the island
 * group.
 */
#include "devserver/GiftThanks.h"

#include "devserver/GiftService.h"
#include "devserver/ImService.h"

#include <QTimer>
#include <cstdio>

namespace kelo::devserver {

GiftThanks::GiftThanks(GiftService &gifts, ImService &im, int delayMs, QObject *parent)
    : QObject(parent)
    , m_im(im)
    , m_delayMs(delayMs)
{
    connect(&gifts, &GiftService::giftSent, this,
        [this](const QString &, const QString &group, const QString &sender, const QString &sku) {
            // The timer is tied to this object, so a pending thanks is dropped if the object is
            // destroyed first; a failed post is only logged and never rethrown into the event
            // loop.
            QTimer::singleShot(m_delayMs, this, [this, group, sender, sku] {
                try {
                    m_im.postAsAgent(group, QStringLiteral("TEXT"), QStringLiteral("text.v1"),
                        {{QStringLiteral("text"), thanksFor(sender, sku)}});
                } catch (const std::exception &error) {
                    std::fprintf(stderr, "gift thanks failed: %s\n", error.what());
                }
            });
        });
}

QString GiftThanks::thanksFor(const QString &senderName, const QString &skuNameEn)
{
    // A blank or whitespace-only sender becomes "friend"; with sender "" and food "Crab" the text
    // starts "Mmm, crab! Thank you, friend."
    const QString who = senderName.trimmed().isEmpty() ? QStringLiteral("friend") : senderName.trimmed();
    return QStringLiteral("Mmm, %1! Thank you, %2. *happy wiggle with all eight arms*").arg(skuNameEn.toLower(), who);
}

} // namespace kelo::devserver
