#pragma once
// TRtfTabsDialog: the tab dialog. A list of the paragraph's tab stops, sorted by
// position, with alignment and leader; positions are typed in the user's unit or
// with a unit name of their own (in, cm, mm, pt, pi). Like the paragraph dialog it
// only edits: the caller writes Stops() to the paragraphs on OK.
#include "common/vylform.h"
#include "editor/paraunits.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TRtfTabsDialog : public TVylDialog {
    Q_OBJECT
public:
    explicit TRtfTabsDialog(QWidget *parent = nullptr);

    void SetMeasurementType(int type);
    void SetHelpFile(const QString &helpFile);
    void Load(const QList<TextFormat::TabStop> &stops);
    const QList<TextFormat::TabStop> &Stops() const { return m_stops.Stops(); }

    QLineEdit *TabPosEdit() const { return m_position; }
    QListWidget *TabsListBox() const { return m_list; }
    QButtonGroup *AlignmentGroup() const { return m_alignment; }
    QButtonGroup *LeaderGroup() const { return m_leader; }
    QPushButton *SetButton() const { return m_set; }
    QPushButton *ClearButton() const { return m_clear; }
    QPushButton *ClearAllButton() const { return m_clearAll; }

    // The buttons' work, also reachable from the keyboard (Enter in the position is Set).
    // Set returns false when the position is no number (the error has been shown) or
    // the list is full.
    bool SetClick();
    void ClearClick();
    void ClearAllClick();
    void SelectStop(int index);

    void Retranslate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillList();
    void UpdateButtons();
    void AlignmentClick();

    int m_measurementType = 1;
    QString m_helpFile;
    ParaUnits::TTabStopList m_stops;
    QLabel *m_positionLabel = nullptr;
    QLineEdit *m_position = nullptr;
    QLabel *m_unitLabel = nullptr;
    QListWidget *m_list = nullptr;
    QGroupBox *m_alignmentBox = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QGroupBox *m_leaderBox = nullptr;
    QButtonGroup *m_leader = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_clearAll = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
