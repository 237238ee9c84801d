// The update descriptor as the updater takes it from the site: the body of
// an answer stored as Update.dll in the program folder, then its fields read
// back. A refused answer leaves the file as it was, and the file as kept,
// sent again, is kept and read the same.
#include "ansicodec.h"
#include "fuzzinput.h"
#include "updatedescriptor.h"

#include <optional>

namespace {

// The bytes of the file, nullopt when there is none.
std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        FuzzInput::fail("cannot read the descriptor kept");
    return file.readAll();
}

bool same(const UpdateDescriptor::Fields &a, const UpdateDescriptor::Fields &b)
{
    return a.Appbb == b.Appbb && a.AppUrl == b.AppUrl && a.Qz == b.Qz && a.GCqName == b.GCqName;
}

UpdateDescriptor::Fields readChecked()
{
    const UpdateDescriptor::Fields fields = UpdateDescriptor::read();
    for (const QString *value : {&fields.Appbb, &fields.AppUrl, &fields.Qz, &fields.GCqName}) {
        // Each value comes through a 255-byte buffer; a GBK byte never
        // decodes to more than one character.
        if (value->size() > 254)
            FuzzInput::fail("a field is longer than its buffer leaves room for");
    }
    if (fields.AppUrl != fields.AppUrl.trimmed())
        FuzzInput::fail("the program's address kept its blanks");
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput::useProgramFolder();
    const QByteArray body = FuzzInput::bytes(data, size).toByteArray();
    const QString file = UpdateDescriptor::file();
    const std::optional<QByteArray> before = contents(file);

    if (UpdateDescriptor::store(404, body))
        FuzzInput::fail("an error page was stored");
    if (contents(file) != before)
        FuzzInput::fail("a refused answer changed the descriptor");

    if (!UpdateDescriptor::store(200, body)) {
        if (contents(file) != before)
            FuzzInput::fail("an answer without a version changed the descriptor");
        return 0;
    }
    const std::optional<QByteArray> kept = contents(UpdateDescriptor::file());
    if (kept != Ansi::encode(Ansi::decode(body)))
        FuzzInput::fail("the descriptor kept is not the answer in the ANSI code page");
    const UpdateDescriptor::Fields fields = readChecked();
    if (fields.Appbb.isEmpty())
        FuzzInput::fail("a descriptor was stored without a version");

    if (!UpdateDescriptor::store(200, *kept))
        FuzzInput::fail("the descriptor as kept is refused when sent again");
    if (contents(UpdateDescriptor::file()) != kept)
        FuzzInput::fail("the descriptor as kept changed when stored again");
    if (!same(readChecked(), fields))
        FuzzInput::fail("the descriptor as kept reads differently when stored again");
    return 0;
}
