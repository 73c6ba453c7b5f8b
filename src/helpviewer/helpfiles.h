#pragma once
// The help files. The configuration keeps the help file's name as it always
// was ("help.chm", "helpnl.chm"); the pages themselves are Qt Help files of the
// same base name ("help.qch", "helpnl.qch") in the program's help folder, in
// the build tree beside the program or installed in share/quillora/help.
#include <QString>

namespace HelpFiles {
// The Qt Help file for a stored help file name or path; the English one when the
// language has none; empty when no help file is installed at all.
QString CompiledHelpFor(const QString &storedHelpFile);
// The identifier a topic's context number is filed under in the help files.
QString TopicIdentifier(int context);
// Where the help window keeps its collection and search index for a help file.
QString CollectionFileFor(const QString &compiledHelp);
// A page with the part between "<!-- commands -->" and "<!-- /commands -->" replaced by
// replacement; the page as it is when it has no such part.
QByteArray ReplaceCommandTables(const QByteArray &page, const QString &replacement);
}
