#pragma once

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>

// QML singletons backed by objects the composition root owns. The root hands each instance to the
// engine before the first screen loads; the type's static create() takes it from there. No global
// accessor is involved: a test builds its own engine and provides its own instances.
namespace kelo {

template <typename T> void provideQmlSingleton(QJSEngine &engine, T *instance)
{
    engine.setProperty(T::staticMetaObject.className(), QVariant::fromValue<QObject *>(instance));
}

template <typename T> T *qmlSingletonFrom(QJSEngine *engine)
{
    auto *object = qobject_cast<T *>(engine->property(T::staticMetaObject.className()).template value<QObject *>());
    if (object == nullptr) {
        qFatal("No %s was provided to the QML engine", T::staticMetaObject.className());
    }
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace kelo
