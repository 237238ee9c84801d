// The data-cache file (the catalog, GBK text) as the program reads it: the
// file's bytes decoded, then cut into categories and entries.
#include "catalogfile.h"
#include "fuzzinput.h"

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
    return 0;
}
