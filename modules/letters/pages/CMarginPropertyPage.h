#pragma once
// The page of one outer section of a template (Top, Bottom, Left, Right): its background
// colour, its HTML content in a small editor with a formatting bar, and for Left and Right
// the vertical alignment. Every edit reaches the preview 100 ms later; an empty section
// leaves the preview's layout.
#include "modules/letters/model/SectionTemplate.h"
#include "modules/letters/pagebase/CLetterCreatorPage.h"

class CCustComboBox;
class CHtmlEditCtrl2;
class CMarginToolBar;
class LetterPageEditor;
class QComboBox;

class CMarginPropertyPage : public CLetterCreatorPage {
    Q_OBJECT
public:
    // Command ids of the page's buttons and bars.
    enum Command {
        ID_COLOR = 1021, ID_CLEAR_COLOR = 1022, ID_IMAGE = 1024, ID_HYPERLINK = 1032, ID_CLEAR_CONTENT = 1025,
        ID_TEXT_COLOR = 1033, ID_REMOVE_FORMAT = 32788, ID_BOLD = 1029, ID_ITALIC = 1030, ID_UNDERLINE = 1031,
        ID_ALIGN_LEFT = 32777, ID_ALIGN_CENTER = 32778, ID_ALIGN_RIGHT = 32779, ID_INDENT = 32832,
        ID_OUTDENT = 32833, ID_SUBSCRIPT = 32835, ID_SUPERSCRIPT = 32836, ID_VALIGN_TOP = 32793,
        ID_VALIGN_MIDDLE = 32794, ID_VALIGN_BOTTOM = 32795,
    };

    CMarginPropertyPage(SectionTemplate& section, QWidget* parent = nullptr);

    SectionTemplate& Section() { return m_section; }
    CHtmlEditCtrl2* Editor() const { return m_view; }
    LetterPageEditor* EditorHost() const { return m_editor; }
    CMarginToolBar* FormatBar() const { return m_formatBar; }
    CMarginToolBar* ValignBar() const { return m_valignBar; }
    CCustComboBox* FontCombo() const { return m_fontCombo; }
    // Runs a command as its button would.
    void OnCommand(int id);
    void RefreshControls() override;
    BOOL RelinkImages(ImageCollection& images) override;
    // Brings the editor's checked states in line with its selection.
    void UpdateToolStates();

private:
    void OnEditorReady(IHTMLDocument2* document);
    void OnSync();
    void EditorChanged();

    SectionTemplate& m_section;
    CHtmlEditCtrl2* m_view = nullptr;
    LetterPageEditor* m_editor = nullptr;
    CMarginToolBar* m_formatBar = nullptr;
    CMarginToolBar* m_valignBar = nullptr;
    CCustComboBox* m_fontCombo = nullptr;
    QComboBox* m_sizeCombo = nullptr;
};
