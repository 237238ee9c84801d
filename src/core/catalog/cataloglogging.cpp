#include "cataloglogging.h"

Q_LOGGING_CATEGORY(lcCatalog, "aurilo.catalog", QtInfoMsg)
