#pragma once

#include <QLoggingCategory>

// The shell's messages: start-up, the catalog download, the advertisements, shutdown.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
