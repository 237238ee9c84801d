#include "program.h"

int main(int argc, char *argv[])
{
    return Program::run(argc, argv,
                        {QStringLiteral(AURILO_FILE_VERSION), QStringLiteral(AURILO_VERSION_TEXT)});
}
