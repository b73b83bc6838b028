#pragma once

#include <QString>
#include <QStringList>

namespace kelo::shell {

// Which scene graph renderer the window uses. Where the only OpenGL is a software rasterizer (no GPU
// render node, or Mesa told to rasterize in software), Qt Quick's own software renderer starts faster,
// uses far less memory and idles cheaper than OpenGL over llvmpipe, and draws our screens the same.
enum class SceneBackend {
    Hardware, // Qt's default graphics API (OpenGL, Metal, Direct3D)
    Software, // the raster renderer of Qt Quick
    Environment, // the user set Qt's own variable; Qt reads it, we change nothing
};

// What the choice depends on, gathered once at start (see readRenderEnvironment).
struct RenderEnvironment {
    QString option; // value of --renderer=: "auto" (or empty), "software", "hardware"
    QString quickBackendVariable; // QT_QUICK_BACKEND (or its older name QMLSCENE_DEVICE)
    QString rhiBackendVariable; // QSG_RHI_BACKEND
    bool softwareGlForced = false; // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming a software rasterizer
    bool deviceNodesKnown = false; // the platform exposes GPU render nodes to look at (Linux)
    QStringList renderNodeDrivers; // kernel drivers behind /dev/dri/renderD*
};

struct RenderChoice {
    SceneBackend backend = SceneBackend::Hardware;
    QString reason; // for the log and --help; never user data
};

// The command-line option wins, then Qt's variables, then what the machine has.
RenderChoice chooseSceneBackend(const RenderEnvironment &environment);

// Reads the option from argv (leaving argv alone), the environment and, on Linux, the render nodes.
RenderEnvironment readRenderEnvironment(int argc, const char *const *argv);

// An unknown --renderer value: the message for stderr, or empty when the value is fine.
QString renderOptionProblem(const RenderEnvironment &environment);

} // namespace kelo::shell
