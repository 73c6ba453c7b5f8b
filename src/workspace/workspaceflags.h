#pragma once
// State flags of the main window that several of its parts read.

struct TWorkspaceFlags {
    // From the start of the window's creation to the end of its first showing.
    bool Starting = false;
    // While set, the formatting controls' handlers do nothing: set while the window
    // starts and while the editor toolbar is brought into line with the caret.
    bool ToolbarUpdating = false;
    // The caption already carries the modified mark.
    bool TitleMarkedModified = false;
    // A pdf is being converted into page images.
    bool PdfExtractionRunning = false;
    // The remembered image of the start or of a project switch is being opened.
    bool OpeningRememberedImage = false;
    // A typing aid rewrites text: the picture does not follow the selection changes it makes.
    bool TypingAid = false;
};

// Sets a flag for its lifetime and gives it back its former value, however the scope ends.
class TFlagGuard {
public:
    explicit TFlagGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TFlagGuard() { m_flag = m_old; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
    bool &m_flag;
    bool m_old;
};
