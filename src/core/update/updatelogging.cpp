/*
 * Defines the update logging category, with debug messages off unless enabled.
 */
#include "updatelogging.h"

Q_LOGGING_CATEGORY(lcUpdate, "aurilo.update", QtInfoMsg)
