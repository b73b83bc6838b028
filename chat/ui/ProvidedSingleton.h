#pragma once

#include "shell/QmlSingleton.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace kelo::ui {

// A QML singleton backed by the instance the composition root provided (provideQmlSingleton); when
// none was provided (a tool or a test of a single component) the engine gets one of its own.
template <typename T> T *providedOrOwned(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    auto *provided = qobject_cast<T *>(engine->property(T::staticMetaObject.className()).template value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    return new T(qmlEngine); // the engine deletes it with itself
}

} // namespace kelo::ui
