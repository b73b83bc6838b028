#pragma once

#include "core/records/IslandRecords.h"
#include "core/spaces/IslandApi.h"
#include "core/spaces/IslandRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// What the onboarding screens (role, invite wizard with the boarding ticket, join, claim) reach
// outside themselves, as functions the composition root fills in and tests replace.
namespace kelo::onboarding {

// The island service's pairing requests and the session's island list.
struct PairingRequests {
    std::function<QCoro::Task<core::PairCreateResult>(spaces::PairCreateInput input)> create;
    std::function<QCoro::Task<std::optional<spaces::PairStatus>>(spaces::PairStatusSelector selector)> status;
    std::function<QCoro::Task<>(QString spaceNo)> cancel;
    std::function<QCoro::Task<core::PairPreviewResult>(QString inviteCode)> preview;
    std::function<QCoro::Task<core::PairJoinResult>(QString inviteCode)> join;
    std::function<QCoro::Task<>(QString spaceNo, QString nickname)> updateMyNickname;
    std::function<QCoro::Task<>()> refreshSpaces;
};

// The router's moves.
struct Navigation {
    std::function<void(const QString &href)> push;
    std::function<void(const QString &href)> replace;
    std::function<void()> back;
    std::function<bool()> canGoBack;
    std::function<void(const QString &target)> resetStackToList;
};

struct ConfirmRequest {
    QString title;
    QString message;
    QString cancelText;
    QString confirmText; // a destructive action
    std::function<void()> onConfirm;
};

class OnboardingServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The user's island count; -1 while unknown (counted as 0 by the limit).
    Q_PROPERTY(int groupCount READ groupCountForQml NOTIFY groupCountChanged)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY groupCountChanged)
    Q_PROPERTY(bool overseas READ overseas CONSTANT)

public:
    struct Options {
        PairingRequests requests;
        Navigation navigation;
        std::function<std::optional<int>()> groupCount;
        std::function<void()> invalidateGroupCount;
        // The island count fetched again, finished when the new count is known (or the fetch failed).
        // Screens that enter an island wait for it, so the route guard never sees the old count of
        // none beside the new island's chat and sends the person back to the role screen.
        std::function<QCoro::Task<>()> refreshGroupCount;
        std::function<void(const QString &name, const QJsonObject &props)> track;
        std::function<void(const std::optional<QString> &role)> setFunnelRole;
        // Dictionary text for `key` with {name} values.
        std::function<QString(const QString &key, const QVariantMap &values)> text;
        // An alert with an empty title and this message.
        std::function<void(const QString &message)> alert;
        std::function<void(ConfirmRequest request)> confirm;
        // Puts text on the clipboard; false when it could not.
        std::function<bool(const QString &text)> copyText;
        // Shares the invite of a code (message and link); the outcome's name.
        std::function<QString(const QString &code)> shareInvite;
        std::function<qint64()> now;
        int pollIntervalMs = 3000;
        int copiedMs = 1500;
        int litDelayMs = 600;
        bool overseas = false;
    };

    explicit OnboardingServices(Options options, QObject *parent = nullptr);
    static OnboardingServices *create(QQmlEngine *qml, QJSEngine *js);

    const Options &options() const { return m_options; }
    std::optional<int> groupCount() const;
    bool atLimit() const;
    bool overseas() const { return m_options.overseas; }

    void track(const QString &name, const QJsonObject &props = {}) const;
    QString text(const QString &key, const QVariantMap &values = {}) const;
    qint64 now() const;

    // The role screen: its first display, and a choice of "inviter" or "joiner" (nothing at the limit).
    Q_INVOKABLE void roleShown();
    Q_INVOKABLE void chooseRole(const QString &role);
    // Back out of onboarding: the screen before, else "/" for a user with islands, else the role screen.
    Q_INVOKABLE void leave();
    Q_INVOKABLE bool canGoBack() const;

    // The island count changed (the composition root forwards the store's signal).
    void notifyGroupCountChanged() { emit groupCountChanged(); }

signals:
    void groupCountChanged();

private:
    int groupCountForQml() const { return groupCount().value_or(-1); }

    Options m_options;
};

// The text a failure shows: the service's business message for an ApiResponseError that has one,
// else the failure's own message, else `fallback`.
QString failureText(const std::exception_ptr &error, const QString &fallback);
// Only the business message of an ApiResponseError (empty for any other failure).
QString businessMessage(const std::exception_ptr &error);

} // namespace kelo::onboarding
