/*
 * Builds the updater window and gives it its object name and title, then hands it to SingleForm
 * through adopt. showModeless only calls show(), queryUnload always returns true so the window may
 * close, and closeEvent accepts every close. The response, download, click and Log handlers have
 * empty bodies, so nothing else runs.
 */
#include "quendaupdatefm.h"

#include <QCloseEvent>

struct QuendaUpdateFm::Private
{
};

QuendaUpdateFm::QuendaUpdateFm(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("QuendaUpdateFm"));
    setWindowTitle(QStringLiteral("Aurilo在线升级"));
    adopt(this);
}

QuendaUpdateFm::~QuendaUpdateFm() = default;

void QuendaUpdateFm::showModeless()
{
    show();
}

bool QuendaUpdateFm::queryUnload()
{
    return true;
}

void QuendaUpdateFm::Form_Load() {}
void QuendaUpdateFm::XMLSL_OnResponseStart(int, const QString &) {}
void QuendaUpdateFm::XMLSL_OnResponseDataAvailable(const QByteArray &) {}
void QuendaUpdateFm::XMLSL_OnResponseFinished() {}
void QuendaUpdateFm::XMLSL_OnError(int, const QString &) {}
void QuendaUpdateFm::BeginUpdate_Click() {}
void QuendaUpdateFm::JsUpdata_Click() {}
void QuendaUpdateFm::UpDownLoad_AsyncReadProgress(int, int) {}
void QuendaUpdateFm::UpDownLoad_AsyncReadComplete(bool, const QString &) {}
void QuendaUpdateFm::Log(const QString &, bool) {}

void QuendaUpdateFm::closeEvent(QCloseEvent *event)
{
    event->accept();
}
