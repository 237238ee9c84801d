#pragma once

#include <QLoggingCategory>

// The platform layer's messages: the browser host, window messages, desktop keys, the sound server,
// the desktop's services.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
