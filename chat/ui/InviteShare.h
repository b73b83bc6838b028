#pragma once

#include "core/invite/Invitations.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>

namespace kelo::i18n {
class I18n;
}

namespace kelo::ui {

class ToastStore;

// Sharing a waiting island's invite code, for every screen that offers it (the boarding ticket,
// the waiting island's chat banner, island management): the message "Join me on Kelo … (code:
// {code})" with the invite link goes to the platform's share facilities. The desktop has no share
// sheet, so the text lands on the clipboard and the toast says "Copied". The caller reports the
// outcome to analytics (analyticsOutcome maps it).
class InviteShare : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Options {
        const i18n::I18n *i18n = nullptr; // the share message's text
        ToastStore *toasts = nullptr; // "Copied" after a copy; none: no toast
        core::ShareFacilities facilities; // the clipboard writer on the desktop
        core::InviteLinkSettings links = core::inviteLinkSettings();
    };

    explicit InviteShare(Options options, QObject *parent = nullptr);
    static InviteShare *create(QQmlEngine *qml, QJSEngine *js);

    // The desktop's facilities: the system clipboard.
    static core::ShareFacilities desktopFacilities();

    Q_INVOKABLE QString inviteUrl(const QString &code) const;
    Q_INVOKABLE QString shareMessage(const QString &code) const;
    // Shares the code's message and link; the outcome's name ("shared", "copied", "dismissed",
    // "fail"). Nothing for an empty code ("fail").
    Q_INVOKABLE QString share(const QString &code);
    // Puts the bare code on the clipboard; false when there is no clipboard.
    Q_INVOKABLE bool copyCode(const QString &code);
    // The analytics `outcome` of an outcome name: "fail", "cancel" or "success".
    Q_INVOKABLE static QString analyticsOutcome(const QString &outcome);
    // What the code cells take from an edit (see core::inviteCodeFromInput).
    Q_INVOKABLE static QString codeFromInput(const QString &text, const QString &current);

private:
    Options m_options;
};

} // namespace kelo::ui
