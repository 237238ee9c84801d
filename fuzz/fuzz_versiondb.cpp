// The catalog version file (version.xml): the element at a path, and the
// comparison of two files' version numbers. A file that does not parse is
// reported through the message service, answered here without any window.
#include "dialogservice.h"
#include "fuzzinput.h"
#include "gameversiondb.h"

namespace {

int messages = 0;

void installAnswerer()
{
    static const bool installed = [] {
        Dialogs::setAnswerer([](const Dialogs::Request &request) {
            if (request.text.isEmpty() || request.buttons != Dialogs::Buttons::Ok)
                FuzzInput::fail("a damaged version file is reported without a reason");
            ++messages;
            return Dialogs::Answer::Ok;
        });
        return true;
    }();
    (void)installed;
}

const QByteArray kKnown = "<root><data><version>12</version></data></root>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    installAnswerer();
    const QString server =
        FuzzInput::write(QStringLiteral("version.xml"), FuzzInput::bytes(data, size));
    static const QString local = FuzzInput::write(QStringLiteral("known.xml"), kKnown);

    const int before = messages;
    const QString version =
        GameVerSionDb::ReadXmlValue(server, QStringLiteral("/root/data/version"));
    const bool damaged = messages != before;
    if (damaged && !version.isEmpty())
        FuzzInput::fail("a file reported as damaged gave a value");
    GameVerSionDb::ReadXmlValue(server, QStringLiteral("/root/data/updateurl"));
    GameVerSionDb::ReadXmlValue(server, QStringLiteral("//"));

    const bool differs = GameVerSionDb::VersionsDiffer(
        local, QStringLiteral("/root/data/version"), server, QStringLiteral("/root/data/version"));
    if (!damaged && version == QStringLiteral("12") && differs)
        FuzzInput::fail("version 12 differs from 12");
    if (GameVerSionDb::VersionsDiffer(server, QStringLiteral("/root/data/version"), server,
                                      QStringLiteral("/root/data/version")))
        FuzzInput::fail("a file's version differs from itself");
    return 0;
}
