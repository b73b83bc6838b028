#include "AppManifest.h"

// The program's version, in a file of its own so that a second build of the program with another
// version (the update test's "next" program) differs from this one by this object alone.
#ifndef KELO_APP_VERSION
#error "KELO_APP_VERSION must be defined by the build"
#endif

namespace kelo::shell {

QString AppManifest::version()
{
    return QStringLiteral(KELO_APP_VERSION);
}

} // namespace kelo::shell
