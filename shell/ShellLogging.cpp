/*
 * Defines the three categories the header declares, all under the kelo.shell prefix.
 */
#include "ShellLogging.h"

Q_LOGGING_CATEGORY(lcShell, "kelo.shell")
Q_LOGGING_CATEGORY(lcShellNotify, "kelo.shell.notify")
Q_LOGGING_CATEGORY(lcShellInstance, "kelo.shell.instance")
