#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The small rules of the UI kit, as plain functions so they can be checked without a window.
namespace kelo::ui {

// What the code cells accept: "otp" keeps digits, "code" keeps A to Z and 0 to 9 (upper-cased).
enum class CellsVariant { Otp, Code };

// The text a `CellsInput` reports for a typed or pasted `text`: filtered by `variant` and cut to
// `length` characters. A negative length counts as 0.
QString normalizeCells(const QString &text, CellsVariant variant, int length);

// The one character an `Avatar` without a picture shows: the first character of the trimmed name,
// upper-cased, or "?" for an empty name. A character outside the basic plane stays whole.
QString avatarInitial(const QString &name);

// The diameter of an `Avatar`'s online dot: max(8, round(0.28 * size)).
int avatarDotSize(double size);

// The corner radius of an `Avatar`: "circle" size / 2, "squircle" 0.32 * size, anything else the
// rounded radius (12).
double avatarCornerRadius(const QString &shape, double size);

// The counter under a `NameEditField`: the value's length in UTF-16 code units against the maximum.
struct LengthCounter {
    bool shown = false; // false without a maximum (maxLength <= 0)
    QString text; // "13/12"
    bool over = false; // the value is longer than the maximum
};
LengthCounter lengthCounter(const QString &value, int maxLength);

// What an alert shows: the trimmed title as headline; when the title is blank the trimmed message
// becomes the headline and there is no body.
struct AlertText {
    QString headline;
    QString body; // empty: no body line
};
AlertText alertText(const QString &title, const QString &message);

// The kit's rules for QML.
class KitRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString normalizeCells(const QString &text, const QString &variant, int length);
    Q_INVOKABLE static QString avatarInitial(const QString &name) { return ui::avatarInitial(name); }
    Q_INVOKABLE static int avatarDotSize(double size) { return ui::avatarDotSize(size); }
    Q_INVOKABLE static double avatarCornerRadius(const QString &shape, double size)
    {
        return ui::avatarCornerRadius(shape, size);
    }
    // {shown, text, over}
    Q_INVOKABLE static QVariantMap lengthCounter(const QString &value, int maxLength);
};

} // namespace kelo::ui
