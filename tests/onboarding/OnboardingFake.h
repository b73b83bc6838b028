#pragma once

#include "core/Errors.h"
#include "core/i18n/I18n.h"
#include "features/onboarding/OnboardingServices.h"

#include <QObject>
#include <QStringList>
#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

namespace kelo::onboarding::test {

// A door a fake request waits behind until the test opens it, so answers can arrive in any order.
// open() resumes the waiting requests before it returns, so a test can check what the answer did
// right after opening. (A signal await would not do: QCoro resumes it through a queued connection,
// i.e. only on a later turn of the event loop, which a test that never spins one does not reach.)
class Gate {
public:
    Gate() = default;
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { gate->m_waiting.push_back(waiting); }
        void await_resume() const noexcept { }
    };

    Awaiter wait() { return Awaiter {this}; }

    // Lets every request waiting now go on; requests that start waiting later wait for the next open().
    void open()
    {
        const auto waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> handle : waiting) {
            handle.resume();
        }
    }

    int waitingCount() const { return int(m_waiting.size()); }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

// The onboarding's outside world as a recording fake: requests answer what the test sets (at once,
// or after a gate), navigation and analytics are recorded.
struct OnboardingFake {
    i18n::I18n texts {nullptr};
    std::optional<int> groupCount = 0;
    bool canGoBack = false;
    QStringList navigation; // "push:/x", "replace:/x", "back", "reset:/x"
    QList<QPair<QString, QJsonObject>> events;
    QStringList alerts;
    std::optional<ConfirmRequest> confirm;
    QStringList clipboard;
    int invalidations = 0;
    int refreshes = 0;

    // Request answers; a set exception is thrown instead.
    std::function<core::PairCreateResult(const spaces::PairCreateInput &)> create;
    std::function<std::optional<spaces::PairStatus>(const spaces::PairStatusSelector &)> status;
    std::function<void(const QString &)> cancel;
    std::function<core::PairPreviewResult(const QString &)> preview;
    std::function<core::PairJoinResult(const QString &)> join;
    std::function<void(const QString &, const QString &)> updateNickname;
    Gate *statusGate = nullptr; // when set, pair-status answers wait for it

    QStringList calls;

    OnboardingServices::Options options()
    {
        OnboardingServices::Options o;
        o.requests.create = [this](spaces::PairCreateInput input) -> QCoro::Task<core::PairCreateResult> {
            calls << QStringLiteral("create");
            co_return create(input);
        };
        o.requests.status
            = [this](spaces::PairStatusSelector selector) -> QCoro::Task<std::optional<spaces::PairStatus>> {
            calls << QStringLiteral("status:") + selector.spaceNo.value_or(QStringLiteral("-"));
            if (statusGate != nullptr) {
                co_await statusGate->wait();
            }
            co_return status(selector);
        };
        o.requests.cancel = [this](QString spaceNo) -> QCoro::Task<> {
            calls << QStringLiteral("cancel:") + spaceNo;
            cancel(spaceNo);
            co_return;
        };
        o.requests.preview = [this](QString code) -> QCoro::Task<core::PairPreviewResult> {
            calls << QStringLiteral("preview:") + code;
            co_return preview(code);
        };
        o.requests.join = [this](QString code) -> QCoro::Task<core::PairJoinResult> {
            calls << QStringLiteral("join:") + code;
            co_return join(code);
        };
        o.requests.updateMyNickname = [this](QString spaceNo, QString nickname) -> QCoro::Task<> {
            calls << QStringLiteral("nickname:") + spaceNo + QLatin1Char('=') + nickname;
            updateNickname(spaceNo, nickname);
            co_return;
        };
        o.requests.refreshSpaces = [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
        o.navigation.push = [this](const QString &href) { navigation << QStringLiteral("push:") + href; };
        o.navigation.replace = [this](const QString &href) { navigation << QStringLiteral("replace:") + href; };
        o.navigation.back = [this] { navigation << QStringLiteral("back"); };
        o.navigation.canGoBack = [this] { return canGoBack; };
        o.navigation.resetStackToList = [this](const QString &href) { navigation << QStringLiteral("reset:") + href; };
        o.groupCount = [this] { return groupCount; };
        o.invalidateGroupCount = [this] { ++invalidations; };
        o.track = [this](const QString &name, const QJsonObject &props) { events.append({name, props}); };
        o.text = [this](const QString &key, const QVariantMap &values) { return texts.t(key, values); };
        o.alert = [this](const QString &message) { alerts << message; };
        o.confirm = [this](ConfirmRequest request) { confirm = std::move(request); };
        o.copyText = [this](const QString &text) {
            clipboard << text;
            return true;
        };
        o.shareInvite = [this](const QString &code) {
            clipboard << QStringLiteral("share:") + code;
            return QStringLiteral("copied");
        };
        o.now = [] { return qint64(1'000'000); };
        o.pollIntervalMs = 60'000; // tests poll by hand
        o.copiedMs = 20;
        o.litDelayMs = 20;
        return o;
    }

    // The properties of the events named `name`, in order.
    QList<QJsonObject> eventsNamed(const QString &name) const
    {
        QList<QJsonObject> out;
        for (const auto &[eventName, props] : events) {
            if (eventName == name) {
                out << props;
            }
        }
        return out;
    }
};

} // namespace kelo::onboarding::test
