/*
 * Defines lcStores as "aurilo.stores", enabled from info messages upward.
 */
#include "storeslogging.h"

Q_LOGGING_CATEGORY(lcStores, "aurilo.stores", QtInfoMsg)
