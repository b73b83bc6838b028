/*
 * Wraps the core invite helpers for QML. share builds the localized message and the invite link
 * from the code, hands both to core::shareInvite with the configured facilities, and turns the
 * outcome into its name. A Copied outcome raises a toast only when both a toast store and a
 * translator were given. copyCode writes the bare code through the same facilities' clipboard
 * writer, and desktopFacilities supplies that writer from the application clipboard.
 */
#include "chat/ui/InviteShare.h"

#include "chat/ui/ToastStore.h"
#include "core/i18n/I18n.h"
#include "shell/QmlSingleton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>

namespace kelo::ui {

InviteShare::InviteShare(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

InviteShare *InviteShare::create(QQmlEngine *, QJSEngine *js)
{
    return qmlSingletonFrom<InviteShare>(js);
}

core::ShareFacilities InviteShare::desktopFacilities()
{
    core::ShareFacilities facilities;
    // The writer throws when there is no application clipboard; copyCode catches that and answers
    // false.
    facilities.writeClipboard = [](const QString &text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            throw std::runtime_error("no clipboard");
        }
        clipboard->setText(text);
    };
    return facilities;
}

QString InviteShare::inviteUrl(const QString &code) const
{
    return core::buildInviteUrl(code, m_options.links);
}

QString InviteShare::shareMessage(const QString &code) const
{
    // Without a translator the message is the code alone, so sharing still has text to send.
    if (m_options.i18n == nullptr) {
        return code;
    }
    return m_options.i18n->t(QStringLiteral("onboarding.shareMessage"), {{QStringLiteral("code"), code}});
}

QString InviteShare::share(const QString &code)
{
    // A blank or whitespace-only code is refused before any facility is touched: "  " yields the
    // Fail outcome's name.
    if (code.trimmed().isEmpty()) {
        return core::shareOutcomeName(core::ShareOutcome::Fail);
    }
    const core::ShareOutcome outcome = core::shareInvite(m_options.facilities, shareMessage(code), inviteUrl(code));
    if (outcome == core::ShareOutcome::Copied && m_options.toasts != nullptr && m_options.i18n != nullptr) {
        m_options.toasts->show(m_options.i18n->t(QStringLiteral("chat.copied")));
    }
    return core::shareOutcomeName(outcome);
}

bool InviteShare::copyCode(const QString &code)
{
    // No writer or an empty code gives false without calling anything, and a writer that throws
    // gives false through the catch below. Unlike share, this does not trim, so a whitespace-only
    // code is still written.
    if (!m_options.facilities.writeClipboard || code.isEmpty()) {
        return false;
    }
    try {
        m_options.facilities.writeClipboard(code);
        return true;
    } catch (...) {
        return false;
    }
}

QString InviteShare::analyticsOutcome(const QString &outcome)
{
    // Any name other than "fail" or "dismissed", including "copied" and unknown strings, maps to
    // the Shared outcome's analytics value.
    if (outcome == QLatin1String("fail")) {
        return core::shareOutcomeAnalyticsValue(core::ShareOutcome::Fail);
    }
    if (outcome == QLatin1String("dismissed")) {
        return core::shareOutcomeAnalyticsValue(core::ShareOutcome::Dismissed);
    }
    return core::shareOutcomeAnalyticsValue(core::ShareOutcome::Shared);
}

QString InviteShare::codeFromInput(const QString &text, const QString &current)
{
    return core::inviteCodeFromInput(text, current);
}

} // namespace kelo::ui
