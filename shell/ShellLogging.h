#pragma once

#include <QLoggingCategory>

// The shell's logging categories, declared in one place.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcShellNotify)
Q_DECLARE_LOGGING_CATEGORY(lcShellInstance)
