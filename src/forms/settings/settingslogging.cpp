/*
 * Defines lcSettings; its messages below info level are off by default.
 */
#include "settingslogging.h"

Q_LOGGING_CATEGORY(lcSettings, "aurilo.settings", QtInfoMsg)
