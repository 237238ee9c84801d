#pragma once

#include <QLoggingCategory>

// The update's messages: the descriptor, signatures, installing a new version.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
