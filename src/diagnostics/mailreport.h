#pragma once
// Hands a report to the user's mail program as a new message for review:
// xdg-email (the desktop's choice of mail program) with the report as body, or
// attached as a file when it is too long for a mail link; without xdg-email a
// mailto: link. A report too long for a link where nothing can attach it is
// left for the caller to copy to the clipboard.
#include <QString>

namespace Diagnostics {

struct TMailResult {
    enum Kind { Opened, Copied, Failed } kind = Failed;
    QString error;
    QString attachment; // the file attached, when the report went as one
};

// Longest body passed inside a mail link (mail programs cut longer ones).
inline constexpr int MaxLinkBody = 6000;

TMailResult MailReport(const QString &address, const QString &subject, const QString &body);

}
