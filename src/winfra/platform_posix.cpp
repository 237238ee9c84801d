/*
 * Answers the platform queries from the process's effective and real user IDs.
 */
#include "platform.h"

#include <unistd.h>

namespace Platform {

bool runningAsAdministrator()
{
    return ::geteuid() == 0;
}

QString userKey()
{
    return QString::number(::getuid());
}

} // namespace Platform
