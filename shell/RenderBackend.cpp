/*
 * Picks Qt Quick's hardware or software scene renderer from facts gathered once at start.
 * readRenderEnvironment collects the --renderer option, Qt's and Mesa's variables and, on Linux,
 * the driver behind each render node. chooseSceneBackend walks a fixed priority and returns the
 * first match together with a reason. renderOptionProblem checks the option separately, so an
 * unknown value such as "foo" still reaches chooseSceneBackend and falls through to the automatic
 * checks.
 */
#include "RenderBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <cstring>

namespace kelo::shell {

namespace {

constexpr const char *kRendererOption = "--renderer=";

// Kernel drivers that expose a render node without a GPU behind it: virtual GEM for buffer sharing and
// virtual KMS for testing. Mesa renders through llvmpipe on them.
bool isSoftwareDriver(const QString &driver)
{
    return driver == QLatin1String("vgem") || driver == QLatin1String("vkms");
}

bool isSoftwareGalliumDriver(const QByteArray &driver)
{
    return driver == "llvmpipe" || driver == "softpipe" || driver == "swr";
}

QStringList linuxRenderNodeDrivers()
{
    QStringList drivers;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    const QStringList nodes = drm.entryList({QStringLiteral("renderD*")}, QDir::Dirs | QDir::System);
    for (const QString &node : nodes) {
        // device/driver is a symlink into the kernel's driver tree, and its last path component is
        // the driver name, for example vgem.
        const QFileInfo driver(drm.filePath(node + QStringLiteral("/device/driver")));
        const QString target = driver.symLinkTarget();
        // A node with no readable driver link counts as "unknown". That is not a software driver,
        // so it leads to Hardware.
        drivers.append(target.isEmpty() ? QStringLiteral("unknown") : QFileInfo(target).fileName());
    }
    return drivers;
}

} // namespace

RenderChoice chooseSceneBackend(const RenderEnvironment &environment)
{
    // Trimmed and lower-cased, so " Software " and "SOFTWARE" both select the software renderer.
    const QString option = environment.option.trimmed().toLower();
    if (option == QLatin1String("software")) {
        return {SceneBackend::Software, QStringLiteral("chosen with --renderer")};
    }
    if (option == QLatin1String("hardware")) {
        return {SceneBackend::Hardware, QStringLiteral("chosen with --renderer")};
    }
    // QT_QUICK_BACKEND is checked before the RHI variable, so when both are set the backend is
    // Environment and Qt applies its own variable.
    if (!environment.quickBackendVariable.isEmpty()) {
        return {SceneBackend::Environment, QStringLiteral("QT_QUICK_BACKEND is set")};
    }
    if (!environment.rhiBackendVariable.isEmpty()) {
        return {SceneBackend::Hardware, QStringLiteral("QSG_RHI_BACKEND is set")};
    }
    if (environment.softwareGlForced) {
        return {SceneBackend::Software, QStringLiteral("OpenGL is forced to a software rasterizer")};
    }
    // Off Linux no nodes are read, so the platform's default graphics API is assumed.
    if (!environment.deviceNodesKnown) {
        return {SceneBackend::Hardware, QStringLiteral("the platform's graphics API")};
    }
    // One real driver is enough. With {"vgem", "unknown"} the result is Hardware with reason "a
    // GPU render node (unknown)". An empty list on Linux ends in Software.
    for (const QString &driver : environment.renderNodeDrivers) {
        if (!isSoftwareDriver(driver)) {
            return {SceneBackend::Hardware, QStringLiteral("a GPU render node (%1)").arg(driver)};
        }
    }
    return {SceneBackend::Software, QStringLiteral("no GPU render node")};
}

RenderEnvironment readRenderEnvironment(int argc, const char *const *argv)
{
    RenderEnvironment environment;
    const std::size_t prefixLength = std::strlen(kRendererOption);
    for (int i = 1; i < argc; ++i) {
        // The loop runs to the end, so a later --renderer= overrides an earlier one. argv is only
        // read.
        if (std::strncmp(argv[i], kRendererOption, prefixLength) == 0) {
            environment.option = QString::fromLocal8Bit(argv[i] + prefixLength);
        }
    }
    environment.quickBackendVariable = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (environment.quickBackendVariable.isEmpty()) {
        // The older name is consulted only when QT_QUICK_BACKEND is unset or empty.
        environment.quickBackendVariable = qEnvironmentVariable("QMLSCENE_DEVICE");
    }
    environment.rhiBackendVariable = qEnvironmentVariable("QSG_RHI_BACKEND");
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    // Any value other than empty, "0" or "false" (in any case) forces software. "1" or "yes" does,
    // "FALSE" does not.
    environment.softwareGlForced = (!forced.isEmpty() && forced != "0" && forced.toLower() != "false")
        || isSoftwareGalliumDriver(qgetenv("GALLIUM_DRIVER"));
#if defined(Q_OS_LINUX)
    environment.deviceNodesKnown = true;
    environment.renderNodeDrivers = linuxRenderNodeDrivers();
#endif
    return environment;
}

QString renderOptionProblem(const RenderEnvironment &environment)
{
    const QString option = environment.option.trimmed().toLower();
    // Empty and "auto" are accepted even though chooseSceneBackend has no branch for them; they
    // fall through to the automatic checks.
    if (option.isEmpty() || option == QLatin1String("auto") || option == QLatin1String("software")
        || option == QLatin1String("hardware")) {
        return {};
    }
    return QStringLiteral("--renderer takes auto, software or hardware");
}

} // namespace kelo::shell
