#pragma once

#include <QObject>
#include <QTimer>

// A text cursor blinks while the person works with the keyboard or the pointer and stops blinking,
// shown steadily, after `quietMs` without input, as desktop toolkits do (GTK's blink timeout). A
// blinking cursor redraws the window twice a second for as long as the field has the focus; once it
// is steady, a window nobody touches does no work at all.
//
// It works through the application's style hint (QStyleHints::cursorFlashTime), which every text
// field of Qt Quick follows, and custom carets can bind to it (Qt.styleHints.cursorFlashTime > 0).
namespace kelo::shell {

class CursorBlinkLimit : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultQuietMs = 10000;

    // Watches the application's input events from now on; the cursor blinks for `quietMs` first.
    explicit CursorBlinkLimit(int quietMs = kDefaultQuietMs, QObject *parent = nullptr);
    ~CursorBlinkLimit() override;

    bool blinking() const { return m_blinking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void settle();

    QTimer m_quiet;
    int m_flashTime = 0; // the platform's blink period; 0 when the platform does not blink at all
    bool m_blinking = true;
};

} // namespace kelo::shell
