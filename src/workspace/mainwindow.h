#pragma once
#include <QMainWindow>

#include <memory>

class IniStorage;
class TSettingsManager;

// The main window. It owns the configuration file in memory and the settings
// manager: settings are loaded while it is created and written when it closes.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    TSettingsManager &Settings() { return *m_settings; }
    IniStorage &Storage() { return *m_storage; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();

    std::unique_ptr<IniStorage> m_storage;
    std::unique_ptr<TSettingsManager> m_settings;
    bool m_destroyed = false;
};
