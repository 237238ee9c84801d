// The main window's program-update check: once per run, five seconds after
// the start, when the listener ticked "版本自动更新".

#include "formmain.h"

#include "appversion.h"
#include "contentserver.h"
#include "dialogservice.h"
#include "flashfrm.h"
#include "httprequest.h"
#include "quendasz.h"
#include "quendaupdatefm.h"
#include "updatedescriptor.h"
#include "updatelogging.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// What the footer grows by while a descriptor of unknown size arrives.
const QString kCycle[] = {QStringLiteral("／"), QStringLiteral("＼"), QStringLiteral("－")};

} // namespace

void FormMain::createUpdateRequest()
{
    if (XMLSL)
        XMLSL->deleteLater(); // may be the sender of the running handler
    XMLSL = new HttpRequest(this, QStringLiteral("XMLSL"));
    connect(XMLSL, &HttpRequest::OnResponseStart, this, &FormMain::XMLSL_OnResponseStart);
    connect(XMLSL, &HttpRequest::OnResponseDataAvailable, this,
            &FormMain::XMLSL_OnResponseDataAvailable);
    connect(XMLSL, &HttpRequest::OnResponseFinished, this, &FormMain::XMLSL_OnResponseFinished);
    connect(XMLSL, &HttpRequest::OnError, this, &FormMain::XMLSL_OnError);
}

void FormMain::Timer3_Timer()
{
    if (QuendaSz::get().版本自动更新->isChecked()) {
        createUpdateRequest();
        XMLSL->Open(QStringLiteral("GET"),
                    ContentServer::url(QString::fromLatin1(UpdateDescriptor::kPath)).toString());
        XMLSL->Send();
    }
    Timer3->stop();
}

void FormMain::XMLSL_OnResponseStart(int /*Status*/, const QString & /*ContentType*/)
{
    bool ok = false;
    const qint64 length =
        XMLSL->GetResponseHeader(QStringLiteral("Content-Length")).toLongLong(&ok);
    m_updateContentLength = ok && length > 0 ? length : 0;
    m_updateCycle = 0;
}

void FormMain::XMLSL_OnResponseDataAvailable(const QByteArray & /*Data*/)
{
    if (m_updateContentLength != 0)
        return;
    QLabel *footer = FlashFrm::get().lblMsg;
    footer->setText(footer->text() + kCycle[m_updateCycle]);
    m_updateCycle = (m_updateCycle + 1) % 3;
}

void FormMain::XMLSL_OnResponseFinished()
{
    const QPointer<HttpRequest> request = XMLSL; // the question runs the event loop
    // An error page or a body without a version is no descriptor: it asks
    // nothing and leaves the one kept.
    if (UpdateDescriptor::store(request->Status(), request->ResponseBody())) {
        const QString announced = UpdateDescriptor::value(QStringLiteral("Version"));
        qCInfo(lcUpdate) << "the site offers" << announced << "to" << AppVersion::text();
        if (announced != AppVersion::text()) {
            const auto answer = Dialogs::show(QStringLiteral("发现新版本！是否更新？"),
                                              Dialogs::Buttons::YesNo, Dialogs::Icon::None, this);
            if (answer == Dialogs::Answer::Yes)
                QuendaUpdateFm::get().showModeless();
        }
    }
    if (request)
        request->Abort();
}

void FormMain::XMLSL_OnError(int ErrorNumber, const QString &ErrorDescription)
{
    qCInfo(lcUpdate) << "update check failed:" << ErrorNumber << ErrorDescription;
}
