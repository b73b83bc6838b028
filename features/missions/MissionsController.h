#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>

namespace kelo::i18n {
class I18n;
}
namespace kelo::messaging {
class ConversationsStore;
class WalletStore;
} // namespace kelo::messaging

namespace kelo::features {

// The Missions tab's state: which body shows, one page per island (the conversation store's islands
// in its order, each with its missions record), the selected island (kept within the pages), and the
// refresh triggers. It reads the engine's wallet store, conversation store and dictionaries.
class MissionsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "loading", "error", "empty" (no island) or "pages"
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed)
    Q_PROPERTY(bool showSelector READ showSelector NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariant balance READ balance NOTIFY balanceChanged) // number or null
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit MissionsController(QObject *parent = nullptr);
    // For tests and tools: the stores given directly.
    MissionsController(messaging::WalletStore &wallet, messaging::ConversationsStore &conversations,
        const i18n::I18n &i18n, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    QString body() const;
    QVariantList pages() const { return m_pages; }
    bool showSelector() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QVariant balance() const;
    bool refreshing() const { return m_refreshing; }

    // The tab gained focus (or the app became active while it has it): a throttled refresh and a
    // quiet sync of the island list.
    Q_INVOKABLE void focused();
    // Retry, pull-to-refresh, F5: a forced refresh.
    Q_INVOKABLE void forceRefresh();

signals:
    void changed();
    void selectedIndexChanged();
    void balanceChanged();
    void refreshingChanged();

private:
    void attach(messaging::WalletStore *wallet, messaging::ConversationsStore *conversations, const i18n::I18n *i18n);
    void rebuild();

    messaging::WalletStore *m_wallet = nullptr;
    messaging::ConversationsStore *m_conversations = nullptr;
    const i18n::I18n *m_i18n = nullptr;
    QVariantList m_pages;
    int m_selected = 0;
    bool m_refreshing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::features
