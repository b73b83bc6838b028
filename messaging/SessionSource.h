#pragma once

#include <QObject>
#include <QString>

// What the messaging engine needs to know of the session: the sign-in status, who is signed in and
// the access token. The application adapts its session store to this; tests set it by hand.
namespace kelo::messaging {

inline constexpr char SESSION_LOADING[] = "loading";
inline constexpr char SESSION_AUTHED[] = "authed";
inline constexpr char SESSION_ANON[] = "anon";

class SessionSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString status() const = 0; // "loading", "authed" or "anon"
    virtual QString userNo() const = 0; // empty when nobody is signed in
    virtual QString accessToken() const = 0; // empty when there is none

signals:
    // The status, the user number or the token changed.
    void changed();
};

// A session held by value: for tests, and as the bridge while the session store is assembled.
class ManualSessionSource final : public SessionSource {
    Q_OBJECT

public:
    using SessionSource::SessionSource;

    QString status() const override { return m_status; }
    QString userNo() const override { return m_userNo; }
    QString accessToken() const override { return m_token; }

    void set(const QString &status, const QString &userNo = {}, const QString &token = {})
    {
        if (status == m_status && userNo == m_userNo && token == m_token) {
            return;
        }
        m_status = status;
        m_userNo = userNo;
        m_token = token;
        emit changed();
    }

private:
    QString m_status = QString::fromLatin1(SESSION_LOADING);
    QString m_userNo;
    QString m_token;
};

} // namespace kelo::messaging
