#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::i18n {
class I18n;
}
namespace kelo::messaging {
class GiftStore;
class WalletStore;
} // namespace kelo::messaging
namespace kelo::ui {
class ToastStore;
}

namespace kelo::chat {

// The gift sheet's state: the selected food, the request remembered for retries, the clock that
// counts the pause down, and what the sheet shows in place of the send button.
//
// A retry of the same food after a failure reuses its request id, so the service charges it once;
// another food gets a new id. Outcomes of a failed send, by service code: 42001 forces a wallet
// refresh (the shortfall notice follows); 42010 and 42011 show their toasts; 42008 shows its toast,
// hides gifting and asks to close; anything else shows "Didn't go through, try again".
class GiftSheetController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString spaceNo READ spaceNo WRITE setSpaceNo NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed) // the sheet is shown
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // "cooldown", "shortfall" or "" (the send button shows)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

public:
    struct Deps {
        messaging::GiftStore *gifts = nullptr;
        messaging::WalletStore *wallet = nullptr;
        ui::ToastStore *toasts = nullptr;
        const i18n::I18n *i18n = nullptr;
        std::function<qint64()> now;
        std::function<QString()> newRequestId;
    };

    explicit GiftSheetController(QObject *parent = nullptr);
    GiftSheetController(Deps deps, QObject *parent = nullptr);
    ~GiftSheetController() override;

    void classBegin() override;
    void componentComplete() override;

    QString spaceNo() const { return m_spaceNo; }
    void setSpaceNo(const QString &spaceNo);
    bool active() const { return m_active; }
    void setActive(bool active);
    QString selectedCode() const { return m_selected; }
    bool sending() const { return m_sending; }
    QString notice() const;
    QString noticeText() const;
    QString sendLabel() const;
    bool canSend() const;
    // The request a retry would reuse (tests).
    QString rememberedRequestId() const { return m_request ? m_request->requestId : QString(); }

    // The sheet opened: no selection, no remembered request, the clock read, the wallet refreshed.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void select(const QString &skuCode);
    Q_INVOKABLE void send();
    // The shortfall notice's button: close and go earn shells.
    Q_INVOKABLE void earnShells();

signals:
    void changed();
    void sent();
    void closeRequested();
    void openMissions();

private:
    struct Remembered {
        QString skuCode;
        QString requestId;
    };
    void attach(Deps deps);
    bool coolingDown() const;
    std::optional<double> shortfall() const;
    void updateTicker();
    void onFailure(int code);

    Deps m_deps;
    QString m_spaceNo;
    bool m_active = false;
    QString m_selected;
    std::optional<Remembered> m_request;
    bool m_sending = false;
    qint64 m_clock = 0;
    QTimer m_ticker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::chat
