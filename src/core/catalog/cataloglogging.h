#pragma once

#include <QLoggingCategory>

// The catalog's messages: what was read, what the site sent.
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)
