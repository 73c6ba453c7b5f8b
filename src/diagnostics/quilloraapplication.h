#pragma once
// TQuilloraApplication: the program's application object. Every event passes
// its notify; an exception that escapes an event handler or a slot ends there
// and goes to the error report instead of ending the program.
#include <QApplication>

class TQuilloraApplication : public QApplication {
    Q_OBJECT
public:
    TQuilloraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

namespace Diagnostics {
// For trying the error report: QUILLORA_TEST_FAULT=slot|worker|nested|terminate|crash
// makes the program fail that way a moment after start. Not in any menu.
void ScheduleTestFault();
}
