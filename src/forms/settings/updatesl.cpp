/*
 * Reads and writes check-box states in an INI file through PrivateProfile, keyed by each box's
 * object name.
 */
#include "updatesl.h"

#include "ansicodec.h"
#include "privateprofile.h"
#include "settingslogging.h"

#include <QCheckBox>

namespace UpdateSL {

void LoadCheckBoxSetting(const QString &section, const QString &filePath, QCheckBox *checkBox)
{
    constexpr int kBufferSize = 255;
    // The value is read into 255 zero bytes.
    QByteArray buffer(kBufferSize, '\0');
    PrivateProfile::getPrivateProfileString(section, checkBox->objectName(), QString(), buffer,
                                            filePath);
    // Strips the unused zero bytes, so a stored "0" leaves the single byte "0" to compare.
    buffer.replace('\0', QByteArray());
    checkBox->setChecked(Ansi::decode(buffer) != QLatin1String("0"));
}

void SaveCheckBoxSetting(const QString &section, const QString &filePath, QCheckBox *checkBox)
{
    // A ticked box is stored as "1", an unticked one as "0".
    const QString value = QString::number(checkBox->isChecked() ? 1 : 0);
    if (!PrivateProfile::writeString(filePath, section, checkBox->objectName(), value))
        qCWarning(lcSettings) << "cannot write" << checkBox->objectName() << "to" << filePath;
}

} // namespace UpdateSL
