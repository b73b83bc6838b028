/*
 * Constructs the editor's service bundle, either empty or with the given options, and supplies it
 * to QML through create, which leaves the choice of instance to ui::providedOrOwned.
 */
#include "features/costume/CostumeEditorServices.h"

#include "chat/ui/ProvidedSingleton.h"

namespace kelo::features {

CostumeEditorServices::CostumeEditorServices(QObject *parent)
    : QObject(parent)
{
}

CostumeEditorServices::CostumeEditorServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

CostumeEditorServices *CostumeEditorServices::create(QQmlEngine *qml, QJSEngine *js)
{
    return ui::providedOrOwned<CostumeEditorServices>(qml, js);
}

} // namespace kelo::features
