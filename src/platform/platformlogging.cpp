#include "platformlogging.h"

Q_LOGGING_CATEGORY(lcPlatform, "aurilo.platform", QtInfoMsg)
