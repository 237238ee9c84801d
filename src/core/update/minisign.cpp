/*
 * Parses minisign public keys and .minisig texts, then verifies a file with libsodium.
 * Verification splits the signature text into its four lines and decodes the binary signature line
 * into a fixed struct. It then checks the algorithm and the key id, and hashes the file with
 * BLAKE2b-512 in 1 MiB chunks. The Ed25519 signature of that hash is checked, then the global
 * signature over that signature plus the trusted comment. The signed comment's version can then be
 * extracted and ordered numerically. libsodium is initialised once, on the first verification.
 */
#include "minisign.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <sodium.h>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcMinisign, "aurilo.update.minisign")

namespace Minisign {
namespace {

constexpr char kUntrustedPrefix[] = "untrusted comment: ";
constexpr char kTrustedPrefix[] = "trusted comment: ";
constexpr char kVersionPrefix[] = "Aurilo ";
// 1 << 20 is 1 MiB: memory use stays fixed whatever the file's size.
constexpr qint64 kChunkSize = 1 << 20;

// The decoded signature line: algorithm, key id, signature of the file's hash.
struct SignatureLine
{
    std::array<unsigned char, 2> algorithm;
    std::array<unsigned char, 8> keyId;
    std::array<unsigned char, crypto_sign_BYTES> signature;
};
// 74 is 2 + 8 + 64. The struct must have no padding, because decodeExact writes the decoded bytes
// straight over it.
static_assert(sizeof(SignatureLine) == 74);

// The decoded key line: "Ed", key id, key.
struct KeyLine
{
    std::array<unsigned char, 2> algorithm;
    std::array<unsigned char, 8> keyId;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};
// 42 is 2 + 8 + 32, with no padding for the same reason.
static_assert(sizeof(KeyLine) == 42);

struct Signature
{
    SignatureLine line;
    QByteArray trustedComment;
    std::array<unsigned char, crypto_sign_BYTES> globalSignature;
};

bool sodiumReady()
{
    // A function-local static: sodium_init runs once, thread-safely, and every later call reuses
    // its result.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The lines of a small text file. Each line ends in LF or CRLF, the last one
// may end in nothing; a CR anywhere else stays part of its line.
QList<QByteArray> splitLines(const QByteArray &text)
{
    // For example "a\r\nb\n" splits into "a\r", "b" and ""; the CR is chopped and the empty tail
    // dropped, leaving "a" and "b".
    QList<QByteArray> lines = text.split('\n');
    // Every piece but the last was ended by an LF; an empty last piece means
    // the text ended in a line end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith('\r'))
            lines[i].chop(1);
    }
    // The size check keeps a lone empty piece, so empty text gives one empty line, which then
    // fails to decode.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Standard base64 with padding, nothing ignored, decoding to exactly
// `size` bytes.
bool decodeExact(const QByteArray &base64, void *out, std::size_t size)
{
    std::size_t decoded = 0;
    // A null ignore set makes any whitespace or stray character fail. Input longer than size fails
    // in libsodium, and the decoded == size check rejects shorter input.
    return sodium_base642bin(static_cast<unsigned char *>(out), size, base64.constData(),
                             std::size_t(base64.size()), nullptr, &decoded, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size;
}

std::optional<Signature> parseSignature(const QByteArray &text)
{
    const QList<QByteArray> lines = splitLines(text);
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix) ||
        !lines[2].startsWith(kTrustedPrefix))
        return std::nullopt;
    Signature s;
    if (!decodeExact(lines[1], &s.line, sizeof s.line) ||
        !decodeExact(lines[3], s.globalSignature.data(), s.globalSignature.size()))
        return std::nullopt;
    // sizeof counts the terminating NUL, hence the -1. The comment bytes are kept raw, exactly as
    // signed, without the line end.
    s.trustedComment = lines[2].mid(qsizetype(sizeof kTrustedPrefix) - 1);
    return s;
}

bool algorithmIs(const std::array<unsigned char, 2> &algorithm, const char (&name)[3])
{
    return algorithm[0] == static_cast<unsigned char>(name[0]) &&
           algorithm[1] == static_cast<unsigned char>(name[1]);
}

// BLAKE2b-512 of the file, read a chunk at a time.
bool hashFile(const QString &filePath,
              std::array<unsigned char, crypto_generichash_BYTES_MAX> &hash)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crypto_generichash_state state;
    // No key and the full 64-byte output: the BLAKE2b-512 hash that the "ED" form signs.
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        const qint64 n = file.read(chunk.data(), kChunkSize);
        // A negative count is a read error, which fails the hash. Zero is the end of the file.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.data()),
                                  std::size_t(n));
    }
    crypto_generichash_final(&state, hash.data(), hash.size());
    return true;
}

// One or more runs of ASCII digits joined by single dots.
std::optional<QStringList> versionParts(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        // Only ASCII '0' to '9' are accepted, so digits of other scripts make the version invalid.
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            return std::nullopt;
    }
    return parts;
}

// Two runs of digits by value, of any length.
std::strong_ordering compareNumbers(QStringView a, QStringView b)
{
    // Leading zeros are stripped but one character is always kept, so "000" becomes "0" and "007"
    // becomes "7".
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    // After stripping, a longer run is the larger number: "10" against "9" compares lengths 2 and
    // 1. No integer conversion is made, so no length overflows.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    // Runs of equal length compare character by character, which matches their numeric order.
    const int c = a.compare(b);
    return c <=> 0;
}

} // namespace

std::optional<PublicKey> parsePublicKey(const QByteArray &text)
{
    const QList<QByteArray> lines = splitLines(text);
    // Two lines must begin with the untrusted comment. One line is the bare key line. Any other
    // count is rejected next.
    if (lines.size() == 2 && !lines[0].startsWith(kUntrustedPrefix))
        return std::nullopt;
    if (lines.size() != 1 && lines.size() != 2)
        return std::nullopt;
    KeyLine line;
    // In both accepted forms the key line is the last one.
    if (!decodeExact(lines.last(), &line, sizeof line) || !algorithmIs(line.algorithm, "Ed"))
        return std::nullopt;
    PublicKey key;
    key.keyId = line.keyId;
    key.key = line.key;
    return key;
}

Result verifyFile(const QString &filePath, const PublicKey &key, const QByteArray &signatureText)
{
    if (!sodiumReady()) {
        // Without the library nothing can be checked, so nothing is trusted.
        qCWarning(lcMinisign) << "libsodium could not be initialised; the update is refused";
        return {Status::BadSignature, {}};
    }
    const std::optional<Signature> signature = parseSignature(signatureText);
    if (!signature)
        return {Status::Malformed, {}};
    const SignatureLine &line = signature->line;
    // "Ed" is the form that signs the file directly and "ED" the prehashed one. The legacy check
    // must come first to give its own status.
    if (algorithmIs(line.algorithm, "Ed"))
        return {Status::LegacyAlgorithm, {}};
    if (!algorithmIs(line.algorithm, "ED"))
        return {Status::Malformed, {}};
    // Compares all eight id bytes. A key id alone proves nothing, so the signature checks still
    // follow.
    if (line.keyId != key.keyId)
        return {Status::UnknownKey, {}};

    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
    if (!hashFile(filePath, hash))
        return {Status::Unreadable, {}};
    // The signature is checked over the 64 hash bytes, not over the file's contents.
    if (crypto_sign_verify_detached(line.signature.data(), hash.data(), hash.size(),
                                    key.key.data()) != 0)
        return {Status::BadSignature, {}};

    // The global signature covers the file's signature and the trusted comment.
    QByteArray global(reinterpret_cast<const char *>(line.signature.data()),
                      qsizetype(line.signature.size()));
    // Global data is the 64 signature bytes followed directly by the comment bytes, with no
    // separator.
    global += signature->trustedComment;
    if (crypto_sign_verify_detached(signature->globalSignature.data(),
                                    reinterpret_cast<const unsigned char *>(global.constData()),
                                    std::size_t(global.size()), key.key.data()) != 0)
        return {Status::BadGlobalSignature, {}};

    // Only this path returns the comment, decoded as UTF-8.
    return {Status::Ok, QString::fromUtf8(signature->trustedComment)};
}

QString versionFromComment(const QString &trustedComment)
{
    const QLatin1String prefix(kVersionPrefix);
    if (!trustedComment.startsWith(prefix))
        return {};
    // Everything after the prefix must form a valid version, so "Aurilo 1.0.2 beta" gives an empty
    // string.
    const QString version = trustedComment.mid(prefix.size());
    return versionParts(version) ? version : QString();
}

std::partial_ordering compareVersions(const QString &a, const QString &b)
{
    const std::optional<QStringList> left = versionParts(a);
    const std::optional<QStringList> right = versionParts(b);
    if (!left || !right)
        return std::partial_ordering::unordered;
    const QString zero = QStringLiteral("0");
    // Runs to the longer list. For example "1.2" against "1.10" compares "2" with "10" at index 1
    // and is less.
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        const std::strong_ordering c = compareNumbers(i < left->size() ? left->at(i) : zero,
                                                      i < right->size() ? right->at(i) : zero);
        // The first unequal part decides; its strong ordering converts to the partial ordering
        // returned.
        if (c != 0)
            return c;
    }
    return std::partial_ordering::equivalent;
}

} // namespace Minisign
