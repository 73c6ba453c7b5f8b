#include "workspace/mainwindow.h"

#include "settings/inistorage.h"
#include "settings/settingsmanager.h"
#include "startup/appinfo.h"
#include "startup/messagebox.h"
#include "options/translator.h"
#include "workspace/windowstorage.h"

#include <QApplication>
#include <QCloseEvent>

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(AppInfo::ApplicationTitle());
    m_storage = std::make_unique<IniStorage>(Startup().ConfigurationFilePath);
    if (!m_storage->load())
        ShowMessage(_("The configuration file could not be read:") + QLatin1Char('\n') + m_storage->errorString());
    m_settings = std::make_unique<TSettingsManager>(*m_storage, nullptr, nullptr);
    m_settings->LoadGlobalSettings();
    m_settings->SelectStartupProject(Startup().StartupProjectName);
    resize(1000, 720);
    WindowPlacement placement;
    if (placement.Read(*m_storage, QStringLiteral("TMainForm")))
        WindowStorage::Apply(this, placement);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormDestroy();
}

void TMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_settings->SaveWorkState(true);
    WindowStorage::Capture(this).Write(*m_storage, QStringLiteral("TMainForm"));
    if (!m_storage->flush())
        ShowMessage(_("The settings could not be written to %1:").arg(m_storage->fileName()) +
                    QLatin1Char('\n') + m_storage->errorString());
}
