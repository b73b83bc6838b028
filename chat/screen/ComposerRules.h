#pragma once

#include <QString>
#include <Qt>
#include <optional>

// What the text composer decides: when Enter sends, how tall the field is, when sending is allowed.
namespace kelo::chat {

inline constexpr double COMPOSER_LINE_HEIGHT = 20;
inline constexpr double COMPOSER_VERTICAL_PADDING = 20; // 10 above and 10 below
inline constexpr int COMPOSER_MAX_LINES = 3;
inline constexpr double COMPOSER_MIN_HEIGHT = 40;
inline constexpr double COMPOSER_MAX_HEIGHT = 80;

// Enter (either key) with none of Shift, Control, Alt or Meta held, outside input-method composition.
bool isPlainEnterToSend(int key, Qt::KeyboardModifiers modifiers, bool composing);

struct ComposerHeight {
    double height = COMPOSER_MIN_HEIGHT;
    std::optional<double> baseline; // the content height of one line, learnt from the field
    friend bool operator==(const ComposerHeight &, const ComposerHeight &) = default;
};

// The field's height for its text and measured content height. An empty field is one line high and
// its content height becomes the one-line baseline; a content height below the baseline (or with no
// baseline yet) becomes the new baseline. Each further line adds 20 up to three lines: 40, 60, 80.
ComposerHeight nextComposerHeight(const QString &text, double contentHeight, std::optional<double> baseline);

// Sending is allowed with some text or an attached image, nothing uploading and the composer enabled.
bool composerCanSend(const QString &text, int imageCount, bool anyUploading, bool disabled);

} // namespace kelo::chat
