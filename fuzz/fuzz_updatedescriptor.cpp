// The update descriptor (Update.dll, section "Main") as the program reads
// it: each value through the shell's 255-byte INI read. Both the bytes as
// sent and the text as the program stores it (decoded, then encoded again).
#include "fuzzinput.h"

namespace {

void readFields(const QString &path)
{
    const QString section = QStringLiteral("Main");
    for (const char *key : {"Version", "Url", "QzUpdate", "BeeName"}) {
        const QString value = FuzzInput::readIniString(path, section, QLatin1String(key));
        if (value.size() > 254)
            FuzzInput::fail("a value decoded to more characters than it had bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView body = FuzzInput::bytes(data, size);
    readFields(FuzzInput::write(QStringLiteral("Update.dll"), body));
    const QByteArray stored = Ansi::encode(Ansi::decode(body));
    readFields(FuzzInput::write(QStringLiteral("Update.dll"), stored));
    return 0;
}
