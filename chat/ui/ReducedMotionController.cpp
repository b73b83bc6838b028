#include "ReducedMotionController.h"

#include "chat/ui/ProvidedSingleton.h"

#include <QByteArray>

namespace kelo::ui {

ReducedMotionController::ReducedMotionController(QObject *parent)
    : QObject(parent)
    , m_reducedMotion(fromEnvironment())
{
}

ReducedMotionController *ReducedMotionController::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    return providedOrOwned<ReducedMotionController>(qmlEngine, engine);
}

bool ReducedMotionController::fromEnvironment()
{
    const QByteArray value = qgetenv("KELO_REDUCE_MOTION").trimmed().toLower();
    return value == "1" || value == "true" || value == "yes";
}

void ReducedMotionController::setReducedMotion(bool reduced)
{
    if (m_reducedMotion == reduced) {
        return;
    }
    m_reducedMotion = reduced;
    emit reducedMotionChanged();
}

} // namespace kelo::ui
