/*
 * Defines the shell's logging category, with info messages and above enabled by default.
 */
#include "shelllogging.h"

Q_LOGGING_CATEGORY(lcShell, "aurilo.shell", QtInfoMsg)
