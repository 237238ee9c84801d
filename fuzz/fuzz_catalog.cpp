// The data-cache file (the catalog, GBK text) as the program reads it: the
// file's bytes decoded, then cut into categories and entries; and read from
// its bytes a category at a time, which must give the same catalog.
#include "catalogfile.h"
#include "fuzzinput.h"
#include "sjcl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = FuzzInput::write(QStringLiteral("data.xml"), FuzzInput::bytes(data, size));
    const QString text = SjCL::ReadAnsiFile(path);

    qsizetype named = 0;
    const Catalog catalog = SjCL::ParseCatalog(text, [&named](const QString &) { ++named; });
    if (catalog.categories.isEmpty() || named != catalog.categoryCount())
        FuzzInput::fail("the categories told are not the categories read");
    for (const CatalogCategory &category : catalog.categories) {
        if (category.entries.isEmpty())
            FuzzInput::fail("a category lost its empty first entry");
    }

    const QByteArray bytes = FuzzInput::bytes(data, size).toByteArray();
    qsizetype toldByBytes = 0;
    SjCL::LoadBytes(bytes, [&toldByBytes](const QString &) { ++toldByBytes; });
    if (toldByBytes != named)
        FuzzInput::fail("the bytes tell other categories than the text");
    // The last category first: each is read on its own.
    if (catalog.categoryCount() > 0 &&
        *SjCL::CategoryAtRow(int(catalog.categoryCount() - 1)) != catalog.categories.last())
        FuzzInput::fail("a category read from the bytes differs from the text's");
    if (SjCL::catalog().categories != catalog.categories)
        FuzzInput::fail("the catalog read from the bytes differs from the text's");
    return 0;
}
