/*
 * Builds the island services singleton, either empty or from the composition root's options, and
 * forwards invite sharing to the callback those options supply.
 */
#include "chat/manage/IslandManageServices.h"

#include "chat/ui/ProvidedSingleton.h"

namespace kelo::chat {

IslandManageServices::IslandManageServices(QObject *parent)
    : QObject(parent)
{
}

IslandManageServices::IslandManageServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

IslandManageServices *IslandManageServices::create(QQmlEngine *qml, QJSEngine *js)
{
    return ui::providedOrOwned<IslandManageServices>(qml, js);
}

} // namespace kelo::chat

namespace kelo::chat {

void IslandManageServices::shareInvite(const QString &code) const
{
    // An empty code or a missing callback makes this call do nothing.
    if (m_options.shareInvite && !code.isEmpty())
        m_options.shareInvite(code);
}

} // namespace kelo::chat
