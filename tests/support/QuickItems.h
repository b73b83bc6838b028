#pragma once

#include <QQuickItem>
#include <QString>
#include <QVariant>

namespace kelo::test {

// The first item named `name` in the visual tree under `item` (itself included). The visual tree,
// not the QObject tree: popups draw in the window's overlay and list delegates have no QObject parent.
inline QQuickItem *findNamedItem(QQuickItem *item, const QString &name)
{
    if (item == nullptr)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamedItem(child, name))
            return found;
    }
    return nullptr;
}

// The `text` of every shown item under `item` (itself included), each followed by '|', in the
// visual tree's order; hidden items and everything under them are left out.
inline QString shownTextsUnder(QQuickItem *item)
{
    QString out;
    if (item == nullptr || !item->isVisible())
        return out;
    const QVariant text = item->property("text");
    if (text.isValid())
        out += text.toString() + QLatin1Char('|');
    for (QQuickItem *child : item->childItems())
        out += shownTextsUnder(child);
    return out;
}

} // namespace kelo::test
