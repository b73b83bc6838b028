/*
 * Switches the application's cursor blink period between the platform value and 0. An
 * application-wide event filter sends every input event to wake, which restarts a single-shot
 * quiet timer and restores blinking. When that timer fires, settle sets the period to 0 so the
 * cursor stays steady.
 */
#include "CursorBlinkLimit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace kelo::shell {

namespace {

// What a person does: typing, composing, pressing, scrolling, or moving the focus.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

} // namespace

CursorBlinkLimit::CursorBlinkLimit(int quietMs, QObject *parent)
    : QObject(parent)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &CursorBlinkLimit::settle);
    // Filtering at the application level sees input for every window and object.
    QGuiApplication::instance()->installEventFilter(this);
    // Started right away, so the cursor settles after quietMs even if no input ever arrives.
    m_quiet.start();
}

CursorBlinkLimit::~CursorBlinkLimit()
{
    QGuiApplication::instance()->removeEventFilter(this);
    // Restores the platform period only if it was switched to 0, so the application is left
    // blinking as before.
    if (!m_blinking && m_flashTime > 0) {
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }
}

bool CursorBlinkLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (isInput(event->type())) {
        wake();
    }
    // The base filter's result is returned, so events are only watched and never consumed.
    return QObject::eventFilter(watched, event);
}

void CursorBlinkLimit::wake()
{
    // Each input restarts the full quiet period.
    m_quiet.start();
    if (!m_blinking) {
        m_blinking = true;
        // A platform period of 0 means the platform never blinks, so it is never changed.
        if (m_flashTime > 0) {
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        }
    }
}

void CursorBlinkLimit::settle()
{
    m_blinking = false;
    if (m_flashTime > 0) {
        // A period of 0 shows the cursor steadily.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
}

} // namespace kelo::shell
