#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the sharing tests share: texts that break a naively built share
// address, and the services' praise.
namespace SharingSamples {

using Items = QList<QPair<QString, QString>>;

// A name and a page address that break a naively built query: "&" starts a
// new key, "#" a fragment, "+" reads as a blank, and the blanks around them
// must be trimmed where the services get the trimmed values.
inline const QString kName = QStringLiteral("  三国 & 演义 #1 + 2  ");
inline const QString kTrimmedName = QStringLiteral("三国 & 演义 #1 + 2");
inline const QString kPage = QStringLiteral(" http://h/p.html?a=1&b=2 ");
inline const QString kTrimmedPage = QStringLiteral("http://h/p.html?a=1&b=2");
// The page as stored, less the blanks that pad it at the end.
inline const QString kUnpaddedPage = QStringLiteral(" http://h/p.html?a=1&b=2");
inline const QString kSay = QStringLiteral("一个 & 故事 #完");

inline QString praise(const char *service)
{
    return QStringLiteral("是很好听的一本书籍，不敢独乐。分享给") + QString::fromUtf8(service);
}

} // namespace SharingSamples
