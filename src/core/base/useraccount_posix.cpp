#include "useraccount.h"

#include <unistd.h>

namespace UserAccount {

bool isAdministrator()
{
    return ::geteuid() == 0;
}

QString key()
{
    return QString::number(::getuid());
}

} // namespace UserAccount
