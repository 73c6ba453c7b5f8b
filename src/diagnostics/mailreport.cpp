/*
 * Chooses how a report reaches a mail program: through xdg-email when it is on the PATH, otherwise
 * through a mailto: link opened by the desktop. The body's percent-encoded length decides whether
 * it goes inline or, with xdg-email, as a file in the crash report folder that xdg-email attaches.
 * When neither route can carry it, the result is Copied, which leaves the report for the caller to
 * put on the clipboard.
 */
#include "diagnostics/mailreport.h"

#include "diagnostics/crashreport.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace Diagnostics {

namespace {
QUrl MailLink(const QString &address, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    return url;
}
}

TMailResult MailReport(const QString &address, const QString &subject, const QString &body)
{
    TMailResult result;
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // Measured as it would travel in a link: each space or line break encodes as three characters,
    // so 4000 characters with 1000 of them encoded come to 6000.
    const bool fitsLink = QUrl::toPercentEncoding(body).size() <= MaxLinkBody;
    if (!xdgEmail.isEmpty()) {
        // Arguments go to the program as they are: no shell sees the report or the address.
        QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
        if (fitsLink) {
            arguments << QStringLiteral("--body") << body;
        } else {
            // The file is named by the current date and time to the second.
            const QString file = CrashReportFolder() + QStringLiteral("/bug-report-%1.txt")
                                                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
            QDir().mkpath(CrashReportFolder());
            QFile out(file);
            // If the file cannot be opened, written or flushed, the result is Copied and xdg-email
            // is not started.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body.toUtf8()) < 0 || !out.flush()) {
                result.kind = TMailResult::Copied;
                return result;
            }
            result.attachment = file;
            arguments << QStringLiteral("--body") << QStringLiteral("The Quillora bug report is attached.")
                      << QStringLiteral("--attach") << file;
        }
        arguments << address;
        // Opened only means xdg-email started; whether a mail program then opened is not seen
        // here.
        if (QProcess::startDetached(xdgEmail, arguments)) {
            result.kind = TMailResult::Opened;
        } else {
            result.kind = TMailResult::Failed;
            result.error = QStringLiteral("xdg-email");
        }
        return result;
    }
    // Without xdg-email nothing can attach a file, so a long body goes to the clipboard.
    if (!fitsLink) {
        result.kind = TMailResult::Copied;
        return result;
    }
    if (QDesktopServices::openUrl(MailLink(address, subject, body))) {
        result.kind = TMailResult::Opened;
    } else {
        result.kind = TMailResult::Failed;
        result.error = QStringLiteral("mailto:");
    }
    return result;
}

}
