#include "DebugToolsWiring.h"

// A program without the developer tools (KELO_DEBUG_TOOLS off): nothing is built or registered.
namespace kelo::app {

DebugToolsWiring::DebugToolsWiring(Deps)
{
}

DebugToolsWiring::~DebugToolsWiring() = default;

void DebugToolsWiring::registerScreens(frame::ScreenRegistry &)
{
}

void DebugToolsWiring::provideTo(QQmlEngine &)
{
}

void DebugToolsWiring::notifyContextChanged()
{
}

} // namespace kelo::app
