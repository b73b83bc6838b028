#pragma once

#include <QObject>

namespace kelo::devserver {

class GiftService;
class ImService;

// Rova thanks the giver in the island's group a moment after a gift was paid for.
class GiftThanks final : public QObject {
    Q_OBJECT
public:
    GiftThanks(GiftService &gifts, ImService &im, int delayMs, QObject *parent = nullptr);

    static QString thanksFor(const QString &senderName, const QString &skuNameEn);

private:
    ImService &m_im;
    int m_delayMs;
};

} // namespace kelo::devserver
