#pragma once

#include <QLoggingCategory>

// The settings' messages: Config.dll and its check boxes.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
