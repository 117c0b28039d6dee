#pragma once
// The "Body" page: the background picture with its tiling and position, the background,
// text and link colours, the font of the message text, and optionally a message text of
// the template's own in a small editor. Changes reach the preview 100 ms later.
#include "modules/letters/model/BodyTemplate.h"
#include "modules/letters/pagebase/CLetterCreatorPage.h"

class CCustComboBox;
class CHtmlEditCtrl2;
class LetterPageEditor;
class QCheckBox;
class QComboBox;
class QPushButton;

class CBodyPropertyPage : public CLetterCreatorPage {
    Q_OBJECT
public:
    enum Command {
        ID_IMAGE = 1007, ID_CLEAR = 1008, ID_COLOR = 1009, ID_TEXT_COLORS = 1012, ID_TILE = 1039,
        ID_OWN_BODY = 1050, ID_TEXT_COLOR = 32796, ID_LINK_COLOR = 32797, ID_VISITED_COLOR = 32798,
    };

    explicit CBodyPropertyPage(BodyTemplate& body, QWidget* parent = nullptr);

    BodyTemplate& Body() { return m_body; }
    CHtmlEditCtrl2* Editor() const { return m_view; }
    LetterPageEditor* EditorHost() const { return m_editor; }
    CCustComboBox* FontCombo() const { return m_fontCombo; }
    QComboBox* SizeCombo() const { return m_sizeCombo; }
    // Runs a command as its button or menu item would; a picture path chosen elsewhere
    // goes with ID_IMAGE.
    void OnCommand(int id);
    void SetBackgroundPicture(const QString& path);
    void RefreshControls() override;
    BOOL RelinkImages(ImageCollection& images) override;

private:
    void OnEditorReady(IHTMLDocument2* document);
    void OnSync();
    void ShowEditor(bool show);
    void ChooseColor(bool& set, COLORREF& color);
    void EnablePictureControls(bool enable);
    void OnPositionChanged();
    void OnFontChanged();

    BodyTemplate& m_body;
    CHtmlEditCtrl2* m_view = nullptr;
    LetterPageEditor* m_editor = nullptr;
    CCustComboBox* m_fontCombo = nullptr;
    QComboBox* m_sizeCombo = nullptr;
    QComboBox* m_horizontal = nullptr;
    QComboBox* m_vertical = nullptr;
    QCheckBox* m_tile = nullptr;
    QCheckBox* m_ownBody = nullptr;
    QPushButton* m_textColors = nullptr;
    bool m_refreshing = false;
};
