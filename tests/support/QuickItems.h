#pragma once

#include <QQuickItem>
#include <QString>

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

} // namespace kelo::test
