/*
 * Checks a downloaded program against the minisign public key built in: the signature must verify,
 * and the version in its signed trusted comment must equal the announced one and be newer than the
 * running one.
 */
#include "updatekey.h"

namespace UpdateKey {

QByteArray configuredKeyLine()
{
    return QByteArrayLiteral(AURILO_UPDATE_PUBLIC_KEY);
}

std::optional<Minisign::PublicKey> sitePublicKey()
{
    return Minisign::parsePublicKey(configuredKeyLine());
}

QString refusal(const QString &programFile, const QByteArray &signatureText,
                const Minisign::PublicKey &key, const QString &announcedVersion,
                const QString &runningVersion)
{
    const Minisign::Result result = Minisign::verifyFile(programFile, key, signatureText);
    // Any failed status ends the check before the trusted comment is read, since an unverified
    // comment proves nothing.
    if (result.status != Minisign::Status::Ok)
        return QStringLiteral("the signature does not hold (status %1)").arg(int(result.status));
    const QString signedVersion = Minisign::versionFromComment(result.trustedComment);
    if (signedVersion.isEmpty())
        return QStringLiteral("the signed comment names no version: ") + result.trustedComment;
    if (Minisign::compareVersions(signedVersion, announcedVersion) != 0)
        return QStringLiteral("signed as %1, announced as %2").arg(signedVersion, announcedVersion);
    // Equal versions are refused as well: signed 2.1 against running 2.1 compares to 0, which is
    // not above 0.
    if (!(Minisign::compareVersions(signedVersion, runningVersion) > 0))
        return QStringLiteral("signed as %1, not newer than the running %2")
            .arg(signedVersion, runningVersion);
    return QString();
}

} // namespace UpdateKey
