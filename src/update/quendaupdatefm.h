#pragma once

#include "singleform.h"

#include <QWidget>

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

    // Asks "您要退出升级程序吗？"; true when the listener lets it close.
    // Every close asks; a yes holds for the close that follows.
    bool queryUnload();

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
    struct Private;
    std::unique_ptr<Private> d;
};
