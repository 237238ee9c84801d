#pragma once

#include <QLoggingCategory>

// The custom controls' messages: downloads, requests, buttons, the hot-key control.
Q_DECLARE_LOGGING_CATEGORY(lcControls)
