#pragma once

#include "singleform.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DownLoad;
class HttpRequest;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater "Aurilo在线升级": reads the site's update descriptor again,
// logs every step, says whether the new version matters, and on "升级"
// downloads the new program, checks the site's signature on it, puts it in
// place of the running one and starts it. Opened modeless; every opening
// reads the descriptor anew, and a failed read is tried again every five
// seconds while the window is open.
class QuendaUpdateFm : public QWidget, public SingleForm<QuendaUpdateFm>
{
    Q_OBJECT

public:
    explicit QuendaUpdateFm(QWidget *parent = nullptr);
    ~QuendaUpdateFm() override;

    // Shows the window in front; a window that is not open starts over.
    void showModeless();

    // Whether the window is open (shown and not closed since).
    bool isOpen() const;

    // Asks "您要退出升级程序吗？"; true when the listener lets it close.
    // Every close of an open window asks; a yes holds for the close that
    // follows.
    bool queryUnload();

    // How the program ends once the new version has started: at once,
    // without the shutdown procedure. Tests put their own in; an empty one
    // restores that.
    using Ender = std::function<void()>;
    static void setEnder(Ender end);

    // The program file that an installed update replaces: the running
    // executable's name in the program folder.
    static QString executablePath();

    // The log's lines, oldest first.
    QStringList logLines() const;

    // --- handlers ---
    void Form_Load();
    void XMLSL_OnResponseStart(int Status, const QString &ContentType);
    void XMLSL_OnResponseDataAvailable(const QByteArray &Data);
    void XMLSL_OnResponseFinished();
    void XMLSL_OnError(int ErrorNumber, const QString &ErrorDescription);
    void BeginUpdate_Click();
    void JsUpdata_Click();
    void UpDownLoad_AsyncReadProgress(int BytesRead, int bytesMax);
    void UpDownLoad_AsyncReadComplete(bool hasError, const QString &szPath);

    // Appends a line to the log; a stamped line starts with the time of day.
    void Log(const QString &message, bool stamped = true);

    // --- public fields, from Update.dll ---
    QString Appbb;
    QString AppUrl;
    QString Qz;
    QString GCqName;

    // --- controls ---
    QLabel *TopImG = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *PBar1 = nullptr;
    QPushButton *BeginUpdate = nullptr;
    QPushButton *JsUpdata = nullptr;
    DownLoad *UpDownLoad = nullptr;
    HttpRequest *XMLSL = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Waits with the windows responsive; false when the window was closed or
    // opened anew meanwhile, and the handler that waited must stop.
    bool waitAlive(int milliseconds, int generation);
    void signatureArrived(bool hasError, const QString &szPath);
    // Why the downloaded program may not run, or "" when it may.
    QString checkSignature(const QString &programFile, const QString &signaturePath);
    void install(const QString &program);

    struct Private;
    std::unique_ptr<Private> d;
};
