// The minisign parsers: a public key from the input; a .minisig text from
// the input checked against a small fixed file and the demo key; and two
// versions (the input cut at its first line break) compared and read out of
// a trusted comment.
#include "fuzzinput.h"
#include "minisign.h"

namespace {

// The file the seeds' signatures were made over (with the demo key in
// demo/keys, trusted comment "Aurilo 1.0.2").
const QByteArray kSignedFile = "Aurilo update checked by the fuzzer.\n";
const QByteArray kDemoKey = "RWSkCdsmzSsSshF1TzE67FIjLoAZbcKqpNpZmEmrq1w6a2y2YXDgfRxy";

bool mirrored(std::partial_ordering forward, std::partial_ordering backward)
{
    if (forward == std::partial_ordering::unordered)
        return backward == std::partial_ordering::unordered;
    return (forward < 0 && backward > 0) || (forward == 0 && backward == 0) ||
           (forward > 0 && backward < 0);
}

bool valid(const QString &version)
{
    return Minisign::compareVersions(version, version) == std::partial_ordering::equivalent;
}

void checkVersions(QByteArrayView input)
{
    const qsizetype cut = input.indexOf('\n');
    const QString a = QString::fromUtf8(cut < 0 ? input : input.first(cut));
    const QString b = QString::fromUtf8(cut < 0 ? QByteArrayView() : input.sliced(cut + 1));

    if (!mirrored(Minisign::compareVersions(a, b), Minisign::compareVersions(b, a)))
        FuzzInput::fail("two versions compare differently each way round");
    for (const QString &version : {a, b}) {
        const QString read = Minisign::versionFromComment(QStringLiteral("Aurilo ") + version);
        if (read != (valid(version) ? version : QString()))
            FuzzInput::fail("the version of a comment is not the version written in it");
        const QString inWhole = Minisign::versionFromComment(version);
        if (!inWhole.isEmpty() && !valid(inWhole))
            FuzzInput::fail("a comment gave a version that does not compare");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input = FuzzInput::bytes(data, size);

    Minisign::parsePublicKey(input.toByteArray());

    static const QString signedFile = FuzzInput::write(QStringLiteral("update.bin"), kSignedFile);
    static const Minisign::PublicKey key = [] {
        const std::optional<Minisign::PublicKey> parsed = Minisign::parsePublicKey(kDemoKey);
        if (!parsed)
            FuzzInput::fail("the demo key does not parse");
        return *parsed;
    }();
    const Minisign::Result result = Minisign::verifyFile(signedFile, key, input.toByteArray());
    if (result.status != Minisign::Status::Ok && !result.trustedComment.isEmpty())
        FuzzInput::fail("a refused signature gave a trusted comment");

    checkVersions(input);
    return 0;
}
