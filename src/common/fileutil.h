#pragma once
#include <QString>

// A file name's extension without the full stop, lower-cased ("rtf", "pdf");
// empty when the name has none. Only the last component of the path counts.
QString FileExtension(const QString &fileName);
