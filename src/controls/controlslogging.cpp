#include "controlslogging.h"

Q_LOGGING_CATEGORY(lcControls, "aurilo.controls", QtInfoMsg)
