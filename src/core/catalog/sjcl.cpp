#include "sjcl.h"

#include "ansicodec.h"
#include "catalogfile.h"
#include "cataloglogging.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace SjCL {

namespace {
Catalog &storage()
{
    static Catalog theCatalog;
    return theCatalog;
}

// The categories LoadBytes has not read yet: the file's bytes and, for every
// category, where its piece lies in them.
struct Unread
{
    QByteArray bytes;
    // Index as Catalog::categories; {-1, -1} once read.
    QList<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype left = 0;
};

Unread &unread()
{
    static Unread theRest;
    return theRest;
}

// The file is searched in its bytes, which is exact for code page 936: the
// characters the reader cuts at ('<', '"', '=' and the blanks) are never the
// second byte of a two-byte character (those are 0x40 and above), so they
// stand at the same places in the bytes as in the text.
constexpr std::string_view kCategoryTag = "<category";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

qsizetype findByte(QByteArrayView bytes, char c, qsizetype from)
{
    if (from >= bytes.size())
        return -1;
    const void *at = std::memchr(bytes.data() + from, c, size_t(bytes.size() - from));
    return at ? static_cast<const char *>(at) - bytes.data() : -1;
}

qsizetype findTag(QByteArrayView bytes, std::string_view tag, qsizetype from)
{
    for (qsizetype at = findByte(bytes, '<', from); at >= 0; at = findByte(bytes, '<', at + 1)) {
        if (std::string_view(bytes.data() + at, size_t(bytes.size() - at)).starts_with(tag))
            return at;
    }
    return -1;
}

// A category's name from its piece's bytes, as GetAttrValue(piece, "name")
// gives it from the piece's text; nothing when only the text can tell (a
// value that does not start with a quote).
// A category's piece as text: the last one ends with the file.
QString decodePiece(QByteArrayView bytes, qsizetype start, qsizetype end)
{
    const QByteArrayView piece = bytes.sliced(start, end - start);
    return end == bytes.size() ? Ansi::decode(piece) : Ansi::decodePart(piece, bytes[end]);
}

std::optional<QString> nameOf(QByteArrayView piece)
{
    constexpr std::string_view kName = "name";
    const std::string_view view(piece.data(), size_t(piece.size()));
    qsizetype at = 0;
    while (true) {
        const size_t found = view.find(kName, size_t(at));
        if (found == std::string_view::npos)
            return QString();
        at = qsizetype(found);
        const qsizetype equals = at + qsizetype(kName.size());
        if (equals < piece.size() && piece[equals] == '=' && (at == 0 || isBlank(piece[at - 1])))
            break;
        at += 1;
    }
    const qsizetype equals = at + qsizetype(kName.size());
    const qsizetype valueStart = equals + 2;
    if (valueStart > piece.size() || piece[equals + 1] != '"')
        return std::nullopt;
    const qsizetype secondQuote = findByte(piece, '"', valueStart);
    if (secondQuote < 0)
        return QString();
    return Ansi::decodePart(piece.sliced(valueStart, secondQuote - valueStart), '"');
}

void readCategory(qsizetype index)
{
    Unread &rest = unread();
    if (rest.left == 0 || index <= 0 || index >= rest.pieces.size())
        return;
    const auto [start, end] = rest.pieces.at(index);
    if (start < 0)
        return;
    rest.pieces[index] = {-1, -1};
    const QString piece = decodePiece(rest.bytes, start, end);
    CatalogCategory &category = storage().categories[index];
    detail::parseEntries(piece, category);
    if (--rest.left == 0)
        rest = {};
}

void forget()
{
    unread() = {};
}
} // namespace

const Catalog &catalog()
{
    for (qsizetype i = 1; unread().left > 0 && i < storage().categories.size(); ++i)
        readCategory(i);
    return storage();
}

const Catalog &catalogWithCategory(int row)
{
    readCategory(qsizetype(row) + 1);
    return storage();
}

const Catalog &Load(QStringView text, const std::function<void(const QString &)> &onCategory)
{
    forget();
    storage() = ParseCatalog(text, [&onCategory](const QString &name) {
        if (onCategory)
            onCategory(name);
    });
    qCDebug(lcCatalog) << "catalog loaded:" << storage().categoryCount() << "categories";
    return storage();
}

void LoadBytes(const QByteArray &bytes, const std::function<void(const QString &)> &onCategory)
{
    forget();
    Catalog catalog;
    Unread rest;
    rest.bytes = bytes;
    rest.pieces.append({-1, -1}); // element 0, never filled
    const QByteArrayView all(bytes);
    qsizetype from = findTag(all, kCategoryTag, 0);
    while (from >= 0) {
        const qsizetype start = from + qsizetype(kCategoryTag.size());
        const qsizetype next = findTag(all, kCategoryTag, start);
        const qsizetype end = next < 0 ? all.size() : next;
        const QByteArrayView piece = all.sliced(start, end - start);
        CatalogCategory category;
        if (std::optional<QString> name = nameOf(piece)) {
            category.name = std::move(*name);
            rest.pieces.append({start, end});
            ++rest.left;
        } else {
            // Only the text tells this name: the category is read now.
            const QString text = decodePiece(all, start, end);
            category.name = GetAttrValue(text, u"name");
            detail::parseEntries(text, category);
            rest.pieces.append({-1, -1});
        }
        if (onCategory)
            onCategory(category.name);
        catalog.categories.append(std::move(category));
        from = next;
    }
    storage() = std::move(catalog);
    if (rest.left > 0)
        unread() = std::move(rest);
    qCDebug(lcCatalog) << "catalog loaded:" << storage().categoryCount() << "categories,"
                       << unread().left << "to read when asked for";
}

QStringList QtListItems(qsizetype categoryCount)
{
    return {QString::number(categoryCount + 1) + QStringLiteral(". 精彩推荐"),
            QString::number(categoryCount + 2) + QStringLiteral(". 我听过的"),
            QString::number(categoryCount + 3) + QStringLiteral(". 更多资源")};
}

QStringList EntryTitles(const CatalogCategory &category)
{
    QStringList titles;
    titles.reserve(category.entries.size() - 1);
    for (qsizetype j = 1; j < category.entries.size(); ++j)
        titles.append(category.entries.at(j).title);
    return titles;
}

const CatalogCategory *CategoryAtRow(int row)
{
    readCategory(qsizetype(row) + 1);
    const auto &categories = storage().categories;
    if (row < 0 || row + 1 >= categories.size())
        return nullptr;
    return &categories.at(row + 1);
}

const CatalogEntry *EntryAt(int categoryRow, int entryRow)
{
    const CatalogCategory *category = CategoryAtRow(categoryRow);
    if (!category || entryRow < 0 || entryRow + 1 >= category->entries.size())
        return nullptr;
    return &category->entries.at(entryRow + 1);
}

} // namespace SjCL
