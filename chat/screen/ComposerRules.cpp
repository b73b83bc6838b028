/*
 * Pure rules for the composer: which Enter key sends, how tall the input grows with its text, and
 * when the send button is enabled.
 */
#include "chat/screen/ComposerRules.h"

#include <algorithm>
#include <cmath>

namespace kelo::chat {

bool isPlainEnterToSend(int key, Qt::KeyboardModifiers modifiers, bool composing)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    const auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Any held modifier or an input method still composing makes Enter insert a line rather than
    // send.
    return (modifiers & held) == Qt::NoModifier && !composing;
}

ComposerHeight nextComposerHeight(const QString &text, double contentHeight, std::optional<double> baseline)
{
    if (text.isEmpty()) {
        return {COMPOSER_MIN_HEIGHT, contentHeight};
    }
    // The baseline is the smallest content height seen, taken as one line; an empty text returns
    // the current height as the new baseline.
    if (!baseline || contentHeight < *baseline) {
        baseline = contentHeight;
    }
    // Extra lines are the growth over the baseline in line heights, rounded, so a small difference
    // does not add a line.
    const double extra = std::round((contentHeight - *baseline) / COMPOSER_LINE_HEIGHT);
    const double lines = std::min<double>(COMPOSER_MAX_LINES, std::max(1.0, 1 + extra));
    const double height = std::clamp(
        lines * COMPOSER_LINE_HEIGHT + COMPOSER_VERTICAL_PADDING, COMPOSER_MIN_HEIGHT, COMPOSER_MAX_HEIGHT);
    return {height, baseline};
}

bool composerCanSend(const QString &text, int imageCount, bool anyUploading, bool disabled)
{
    return (!text.trimmed().isEmpty() || imageCount > 0) && !anyUploading && !disabled;
}

} // namespace kelo::chat
