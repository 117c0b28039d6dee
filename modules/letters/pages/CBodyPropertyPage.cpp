/*
 * Keeps the page's controls, the settings in m_body and two documents in step: the preview
 * (GetDocument) and the page's small editor (GetEditorDocument). A handler stores the user's
 * choice in m_body first, then either writes a document itself or arms the editor's sync, whose
 * Sync signal brings OnSync to apply the settings to the preview. RefreshControls goes the other
 * way, from m_body to the controls and the editor. The editor's document is registered with m_body
 * when the editor reports Ready, so several handlers test both documents for null before they
 * write.
 */
#include "modules/letters/pages/CBodyPropertyPage.h"

#include "foundation/CLang.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"
#include "modules/letters/pages/CCustComboBox.h"
#include "modules/letters/pages/LetterColorDialog.h"
#include "modules/letters/pages/LetterPageEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// Takes the text from the language table, falls back to the English word when the table gives
// nothing, and lowers the case, so "Left" is listed as "left".
QString LowerLine(int line, const QString& english)
{
    const QString text = CFoliosetApp::Lang().GetText(line);
    return (text.isEmpty() ? english : text).toLower();
}
} // namespace

CBodyPropertyPage::CBodyPropertyPage(BodyTemplate& body, QWidget* parent)
    : CLetterCreatorPage(body, parent)
    , m_body(body)
{
    setObjectName(u"106"_qs);
    auto* layout = new QVBoxLayout(this);
    auto* background = new QGroupBox(u"$1887 Background"_qs, this);
    background->setObjectName(u"1048"_qs);
    auto* grid = new QGridLayout(background);
    QPushButton* image = MakeButton(background, ID_IMAGE, u"$1906 Image..."_qs);
    QPushButton* color = MakeButton(background, ID_COLOR, u"$1907 Color"_qs);
    QPushButton* clear = MakeButton(background, ID_CLEAR, u"$1909 Clear"_qs);
    m_tile = new QCheckBox(u"$1910 Tile"_qs, background);
    m_tile->setObjectName(u"1039"_qs);
    auto* position = new QLabel(u"$1911 Position:"_qs, background);
    position->setObjectName(u"1054"_qs);
    m_horizontal = new QComboBox(background);
    m_horizontal->setObjectName(u"1040"_qs);
    // OnPositionChanged stores the row number and RefreshControls selects by it, so the order of
    // the rows is part of the setting: right is stored as 2, its row, and not as its item data 3.
    // The vertical list works the same way.
    m_horizontal->addItem(LowerLine(1891, u"Left"_qs), 1);
    m_horizontal->addItem(LowerLine(1151, u"Center"_qs), 0);
    m_horizontal->addItem(LowerLine(1892, u"Right"_qs), 3);
    m_vertical = new QComboBox(background);
    m_vertical->setObjectName(u"1041"_qs);
    m_vertical->addItem(LowerLine(1890, u"Top"_qs), 2);
    m_vertical->addItem(LowerLine(1151, u"Center"_qs), 0);
    m_vertical->addItem(LowerLine(1893, u"Bottom"_qs), 4);
    m_horizontal->setCurrentIndex(BodyTemplate::kCenter);
    m_vertical->setCurrentIndex(BodyTemplate::kCenter);
    grid->addWidget(image, 0, 0);
    grid->addWidget(color, 0, 1);
    grid->addWidget(clear, 0, 2);
    grid->addWidget(m_tile, 1, 0);
    grid->addWidget(position, 1, 1);
    grid->addWidget(m_horizontal, 2, 1);
    grid->addWidget(m_vertical, 2, 2);
    layout->addWidget(background);

    auto* text = new QGroupBox(u"$1922 Global text settings"_qs, this);
    text->setObjectName(u"1049"_qs);
    auto* textRow = new QHBoxLayout(text);
    m_textColors = MakeButton(text, ID_TEXT_COLORS, u"$1907 Color"_qs);
    m_fontCombo = new CCustComboBox(text);
    m_fontCombo->setObjectName(u"1010"_qs);
    m_sizeCombo = new QComboBox(text);
    m_sizeCombo->setObjectName(u"1011"_qs);
    // Each size is also the item's data, which OnFontChanged reads back as a number and
    // RefreshControls searches with findData.
    for (int points : {8, 10, 12, 14, 18, 24, 36})
        m_sizeCombo->addItem(QString::number(points), points);
    // No size is selected yet; OnEditorReady picks a default if this is still so when the editor
    // is ready.
    m_sizeCombo->setCurrentIndex(-1);
    textRow->addWidget(m_textColors);
    textRow->addWidget(m_fontCombo, 1);
    textRow->addWidget(m_sizeCombo);
    layout->addWidget(text);

    m_ownBody = new QCheckBox(u"$1885 Template has it's own message body (overwrites orginal text)"_qs, this);
    m_ownBody->setObjectName(u"1050"_qs);
    layout->addWidget(m_ownBody);
    m_view = new CHtmlEditCtrl2(this);
    m_view->setObjectName(u"1028"_qs);
    layout->addWidget(m_view, 1);
    layout->addStretch(0);

    // The object name doubles as the command id: MakeButton wrote 1007 as "1007", and toInt turns
    // it back for OnCommand. A button renamed here would run another command or none.
    for (QPushButton* button : {image, color, clear, m_textColors}) {
        const int id = button->objectName().toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // The signals used here, clicked and activated, come from the user's actions and not from
    // setChecked or setCurrentIndex, so RefreshControls can set these controls without running
    // their handlers.
    connect(m_tile, &QCheckBox::clicked, this, [this] { OnCommand(ID_TILE); });
    connect(m_ownBody, &QCheckBox::clicked, this, [this] { OnCommand(ID_OWN_BODY); });
    connect(m_horizontal, &QComboBox::activated, this, &CBodyPropertyPage::OnPositionChanged);
    connect(m_vertical, &QComboBox::activated, this, &CBodyPropertyPage::OnPositionChanged);
    connect(m_fontCombo, &QComboBox::activated, this, &CBodyPropertyPage::OnFontChanged);
    connect(m_sizeCombo, &QComboBox::activated, this, &CBodyPropertyPage::OnFontChanged);

    // The editor host has to exist before ShowEditor, which asks it whether it is ready, and its
    // signals are connected before Start so that Ready cannot be missed.
    m_editor = new LetterPageEditor(m_view, this);
    connect(m_editor, &LetterPageEditor::Ready, this, &CBodyPropertyPage::OnEditorReady);
    connect(m_editor, &LetterPageEditor::Sync, this, &CBodyPropertyPage::OnSync);
    // The list is filled by a posted event, so it is still empty when the constructor returns.
    m_fontCombo->RequestFill();
    m_view->SetDesignMode(FALSE);
    m_editor->Start(m_body.GetWorkingFolder(), u"__LcBody.html"_qs, LetterTemplate::kPreviewHtml);
    EnablePictureControls(false);
    ShowEditor(false);
}

void CBodyPropertyPage::OnEditorReady(IHTMLDocument2* document)
{
    m_body.SetEditorDocument(document);
    // The mode is set while the document is still the small start page: switched over a long
    // text, it costs the view a pass over all of it, and every call waits for the view to lay
    // out the text it has just taken. The part's own setting decides, as the box follows it
    // only once the controls are refreshed and the editor may get ready while a document is
    // being read.
    m_view->SetDesignMode(m_body.m_hasOwnBody ? TRUE : FALSE);
    m_body.ApplyToDocument(document);
    // The defaults fill only combos without a selection. Row 2 is 12 points. Selecting by code
    // does not emit activated, so OnFontChanged does not run and the font settings in m_body stay
    // as they were.
    if (m_fontCombo->currentIndex() < 0)
        m_fontCombo->SelectFontByName(u"Times New Roman"_qs);
    if (m_sizeCombo->currentIndex() < 0)
        m_sizeCombo->setCurrentIndex(2);
}

// Before the editor is ready only the visibility changes here; OnEditorReady then sets the design
// mode from m_hasOwnBody.
void CBodyPropertyPage::ShowEditor(bool show)
{
    m_view->setVisible(show);
    if (m_editor->IsReady())
        m_view->SetDesignMode(show ? TRUE : FALSE);
}

void CBodyPropertyPage::EnablePictureControls(bool enable)
{
    m_tile->setEnabled(enable);
    m_horizontal->setEnabled(enable);
    m_vertical->setEnabled(enable);
}

// Brings the preview up to date. The text typed in the editor is fetched into m_ownBody first,
// because the settings are what ApplyToDocument works from; the other way round the preview would
// get the previous text. If the editor has no message element, the text stored last is kept.
void CBodyPropertyPage::OnSync()
{
    IHTMLDocument2* document = m_body.GetDocument();
    if (!document)
        return;
    IHTMLDocument2* editor = m_body.GetEditorDocument();
    if (m_body.m_hasOwnBody && editor) {
        HtmlPtr<IHTMLElement> text;
        GetMessageTextElement(editor, text);
        if (text) {
            ScopedBstr html;
            text->get_innerHTML(html.Out());
            m_body.m_ownBody = html.Text();
        }
    }
    m_body.ApplyToDocument(document);
}

// Both references are a pair of m_body's fields, the colour and the flag that says it was chosen.
// The dialog works on a copy of the colour, so cancelling leaves the stored one alone. The editor
// shows the new colour at once and the preview gets it with the next sync.
void CBodyPropertyPage::ChooseColor(bool& set, COLORREF& color)
{
    COLORREF chosen = color;
    if (!ChooseLetterColor(this, set, chosen))
        return;
    set = true;
    color = chosen;
    m_body.ApplyToDocument(m_body.GetEditorDocument());
    m_editor->ArmSync();
}

// Also the second half of ID_IMAGE, once a file is chosen. The editor is changed at once if it
// exists, the preview by the sync. Tiling and position have a meaning only with a picture, so
// their controls are enabled here and disabled again by ID_CLEAR.
void CBodyPropertyPage::SetBackgroundPicture(const QString& path)
{
    m_body.m_backgroundPicture = path;
    if (IHTMLDocument2* editor = m_body.GetEditorDocument()) {
        SetDocBackground(editor, path);
        SetStyleSheetText(editor, m_body.BodyStyleText());
    }
    EnablePictureControls(true);
    m_editor->ArmSync();
}

// Buttons, check boxes and the colour menu all end here. Picture, clear and background colour do
// nothing without a preview document, while the tile and own-text boxes store their setting even
// then, so that it matches what the box shows.
void CBodyPropertyPage::OnCommand(int id)
{
    const bool hasDocument = m_body.GetDocument() != nullptr;
    switch (id) {
    case ID_IMAGE: {
        if (!hasDocument)
            return;
        QFileDialog dialog(this);
        dialog.setObjectName(u"BodyPictureDialog"_qs);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(u"jpg"_qs);
        dialog.setNameFilters({CFoliosetApp::Lang().GetText(1901) + u" (*.jpg)"_qs, CFoliosetApp::Lang().GetText(528) + u" (*.*)"_qs});
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SetBackgroundPicture(dialog.selectedFiles().first());
        return;
    }
    case ID_CLEAR:
        if (!hasDocument)
            return;
        // Colour 0 is also black, so the flag, not the value, tells that no background colour is
        // set.
        m_body.m_backgroundColor = 0;
        m_body.m_backgroundColorSet = false;
        m_body.m_backgroundPicture.clear();
        if (IHTMLDocument2* editor = m_body.GetEditorDocument()) {
            SetDocBackground(editor, QString());
            SetDocBodyColor(editor, QString(), false);
        }
        EnablePictureControls(false);
        m_editor->ArmSync();
        return;
    case ID_COLOR:
        if (hasDocument)
            ChooseColor(m_body.m_backgroundColorSet, m_body.m_backgroundColor);
        return;
    case ID_TEXT_COLORS: {
        QMenu menu(this);
        menu.setObjectName(u"159"_qs);
        menu.addAction(u"$1921 Text color"_qs)->setData(int(ID_TEXT_COLOR));
        menu.addAction(u"$1919 Hyperlink color"_qs)->setData(int(ID_LINK_COLOR));
        menu.addAction(u"$1920 Visited hyperlink color"_qs)->setData(int(ID_VISITED_COLOR));
        CFoliosetApp::Lang().TranslateMenu(&menu, TRUE);
        // The menu returns null when it is dismissed. The choice is known by the action's data,
        // such as 32796 for the text colour, and not by its translated text, and it goes through
        // OnCommand again.
        if (QAction* chosen = menu.exec(m_textColors->mapToGlobal(QPoint(0, m_textColors->height()))))
            OnCommand(chosen->data().toInt());
        return;
    }
    case ID_TEXT_COLOR: ChooseColor(m_body.m_textColorSet, m_body.m_textColor); return;
    case ID_LINK_COLOR: ChooseColor(m_body.m_linkColorSet, m_body.m_linkColor); return;
    case ID_VISITED_COLOR: ChooseColor(m_body.m_visitedColorSet, m_body.m_visitedColor); return;
    case ID_TILE:
        m_body.m_tile = m_tile->isChecked();
        if (IHTMLDocument2* editor = m_body.GetEditorDocument())
            SetStyleSheetText(editor, m_body.BodyStyleText());
        m_editor->ArmSync();
        return;
    // Switching the box either way discards the stored own text. Switched on, the editor's BODY is
    // emptied too, so that the next OnSync does not fetch the old text back into m_ownBody;
    // switched off, the preview's template is marked with CvIgnoreBody.
    case ID_OWN_BODY:
        m_body.m_ownBody.clear();
        m_body.m_hasOwnBody = m_ownBody->isChecked();
        if (m_body.m_hasOwnBody) {
            if (IHTMLDocument2* editor = m_body.GetEditorDocument())
                SetElementHtml(editor, u"BODY"_qs, QString(), QString());
        } else if (hasDocument) {
            SetTemplateAttribute(m_body.GetDocument(), u"CvIgnoreBody"_qs, u"1"_qs);
        }
        ShowEditor(m_body.m_hasOwnBody);
        m_editor->ArmSync();
        return;
    default: return;
    }
}

// Stores both rows whichever list was changed, and writes the preview's style sheet directly
// instead of arming the sync. Without a picture the position is only stored.
void CBodyPropertyPage::OnPositionChanged()
{
    m_body.m_horizontal = m_horizontal->currentIndex();
    m_body.m_vertical = m_vertical->currentIndex();
    if (m_body.GetDocument() && !m_body.m_backgroundPicture.isEmpty())
        SetStyleSheetText(m_body.GetDocument(), m_body.BodyStyleText());
}

// Serves both combos, so it reads both and skips one without a selection: a font picked while no
// size is selected leaves m_fontSize alone. The font goes straight onto the message element of the
// preview and the editor, where each exists; a size of -1 means none is set and writes no size.
void CBodyPropertyPage::OnFontChanged()
{
    if (m_refreshing || !m_body.GetDocument())
        return;
    QString face;
    if (m_fontCombo->GetSelectedFont(face) >= 0)
        m_body.m_fontFace = face;
    if (m_sizeCombo->currentIndex() >= 0)
        m_body.m_fontSize = m_sizeCombo->currentData().toInt();
    for (IHTMLDocument2* document : {m_body.GetDocument(), m_body.GetEditorDocument()}) {
        HtmlPtr<IHTMLElement> text;
        if (document && SUCCEEDED(GetMessageTextElement(document, text)) && text) {
            SetStyleFontFamily(text.Get(), m_body.m_fontFace);
            if (m_body.m_fontSize != -1)
                SetStyleFontSizePt(text.Get(), m_body.m_fontSize);
        }
    }
}

void CBodyPropertyPage::RefreshControls()
{
    m_refreshing = true;
    if (!m_body.m_fontFace.isEmpty())
        m_fontCombo->SelectFontByName(m_body.m_fontFace);
    // findData gives -1 for a size that is not in the list, so a stored 11 shows no selection
    // while 12 selects row 2.
    m_sizeCombo->setCurrentIndex(m_sizeCombo->findData(m_body.m_fontSize));
    const bool hasPicture = !m_body.m_backgroundPicture.isEmpty();
    EnablePictureControls(hasPicture);
    m_tile->setChecked(m_body.m_tile);
    m_horizontal->setCurrentIndex(m_body.m_horizontal);
    m_vertical->setCurrentIndex(m_body.m_vertical);
    m_ownBody->setChecked(m_body.m_hasOwnBody);
    ShowEditor(m_body.m_hasOwnBody);
    m_refreshing = false;
    // The editor is brought in line last, when the controls already show the settings. Before it
    // is ready there is nothing to do, as OnEditorReady applies them itself.
    if (m_body.GetEditorDocument())
        m_body.ApplyToDocument(m_body.GetEditorDocument());
}

BOOL CBodyPropertyPage::RelinkImages(ImageCollection& images)
{
    // The base class lets the part relink its pictures; the sync is then armed whatever the
    // result, so the preview is written from the settings as they are now.
    const BOOL changed = CLetterCreatorPage::RelinkImages(images);
    m_editor->ArmSync();
    return changed;
}
