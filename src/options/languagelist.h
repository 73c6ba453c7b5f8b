#pragma once
// The interface languages on offer: the catalogues found in the locale folders,
// by display name and code, English always among them. One list for the whole
// program (LanguageList()), filled at start and refreshed when the Language page
// switches the language.
#include <QString>
#include <QStringList>

// "Nederlands" for "nl"; any code without a name of its own is shown as the code.
QString LanguageName(const QString &code);

class TVylLanguageList {
public:
    // Empties both lists; when active, adds (name, code) for every catalogue found,
    // then ("English", "en") at the end when no "en" catalogue exists.
    void Refresh();
    // The code of a display name; empty when unknown.
    QString NameToCode(const QString &name) const;
    // The display name of a code; an unknown code longer than two letters is looked up
    // by its first two ("nl_BE" -> "Nederlands"); empty otherwise.
    QString CodeToName(const QString &code) const;
    bool Active() const { return m_active; }
    void SetActive(bool active);

    QStringList Names() const { return m_names; }
    QStringList Codes() const { return m_codes; }

private:
    QStringList m_names;
    QStringList m_codes;
    bool m_active = true;
};

TVylLanguageList &LanguageList();

// What the Language page shows of the catalogue that serves `code`: the header
// fields Project-Id-Version, Original-Translator (else Last-Translator) and
// PO-Revision-Date; for English "-", "(default internal language)" and nothing.
struct TranslationInfo {
    QString ProgramVersion;
    QString Translator;
    QString Date;
};
TranslationInfo TranslationInfoFor(const QString &code);

// The help file's name for a language: "help" + the code's first two letters +
// ".chm" when a help file of that language is installed ("helpnl.chm" beside
// the program, or its compiled "helpnl.qch" in the help folder), else "help.chm".
QString HelpFileNameFor(const QString &code);
