/*
 * Builds a page that edits one outer section of a letter template in an embedded HTML editor and
 * keeps section, editor and buttons in step. The constructor lays out the controls and starts the
 * editor; until the editor reports Ready, the formatting bar stays disabled. OnEditorReady then
 * hands the editor's document to the section and fills it. Buttons and bars meet in OnCommand,
 * which works on the view or the section and arms a delayed sync after a change it makes to the
 * section. When that sync fires, OnSync calls the section's SyncToDocument and refreshes the
 * buttons.
 */
#include "modules/letters/pages/CMarginPropertyPage.h"

#include "modules/letters/model/HtmlColor.h"
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/pages/CCustComboBox.h"
#include "modules/letters/pages/CMarginToolBar.h"
#include "modules/letters/pages/LetterColorDialog.h"
#include "modules/letters/pages/LetterPageEditor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <atomic>

namespace {
// Each section editor gets a start file of its own.
std::atomic<int> g_editorCounter{0};

// The object name carries the command id in decimal; the constructor reads it back to connect the
// button. Without setAutoDefault(false), Enter in a surrounding dialog could press the button.
QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// An entry with id 0 becomes a separator. The trailing true makes a button checkable, which is
// needed where UpdateToolStates shows the state of the selection.
const QList<CMarginToolBar::Button> kFormatButtons = {
    {CMarginPropertyPage::ID_TEXT_COLOR, u"A"_qs, u"#1033 Text color"_qs},
    {CMarginPropertyPage::ID_REMOVE_FORMAT, u"Tx"_qs, u"$255 Remove text formating"_qs},
    {0, {}, {}},
    {CMarginPropertyPage::ID_BOLD, u"B"_qs, u"#65050 Bold"_qs, true},
    {CMarginPropertyPage::ID_ITALIC, u"I"_qs, u"#65051 Italic"_qs, true},
    {CMarginPropertyPage::ID_UNDERLINE, u"U"_qs, u"$1498 Underline"_qs, true},
    {0, {}, {}},
    {CMarginPropertyPage::ID_ALIGN_LEFT, u"\u2261<"_qs, u"$1913 Align left"_qs},
    {CMarginPropertyPage::ID_ALIGN_CENTER, u"\u2261"_qs, u"$1915 Align center"_qs},
    {CMarginPropertyPage::ID_ALIGN_RIGHT, u"\u2261>"_qs, u"$1914 Align right"_qs},
    {0, {}, {}},
    {CMarginPropertyPage::ID_INDENT, u"\u21e5"_qs, u"$1493 Indent"_qs},
    {CMarginPropertyPage::ID_OUTDENT, u"\u21e4"_qs, u"$1494 Outdent"_qs},
    {0, {}, {}},
    {CMarginPropertyPage::ID_SUBSCRIPT, u"x\u2082"_qs, u"$256 Subscript"_qs},
    {CMarginPropertyPage::ID_SUPERSCRIPT, u"x\u00b2"_qs, u"$257 Superscript"_qs},
};
// Nothing in the list makes these three exclusive; UpdateToolStates checks one and unchecks the
// others.
const QList<CMarginToolBar::Button> kValignButtons = {
    {CMarginPropertyPage::ID_VALIGN_TOP, u"\u2912"_qs, u"$1916 Align top"_qs, true},
    {CMarginPropertyPage::ID_VALIGN_MIDDLE, u"\u2195"_qs, u"$1915 Align center"_qs, true},
    {CMarginPropertyPage::ID_VALIGN_BOTTOM, u"\u2913"_qs, u"$1917 Align bottom"_qs, true},
};
} // namespace

// The page keeps a reference to the section, so the section must outlive it.
CMarginPropertyPage::CMarginPropertyPage(SectionTemplate& section, QWidget* parent)
    : CLetterCreatorPage(section, parent)
    , m_section(section)
{
    setObjectName(u"107"_qs);
    auto* layout = new QVBoxLayout(this);
    auto* background = new QGroupBox(u"$1887 Background"_qs, this);
    background->setObjectName(u"1048"_qs);
    auto* backgroundRow = new QHBoxLayout(background);
    QPushButton* color = MakeButton(background, ID_COLOR, u"$1907 Color"_qs);
    QPushButton* clearColor = MakeButton(background, ID_CLEAR_COLOR, u"$1909 Clear"_qs);
    backgroundRow->addWidget(color);
    backgroundRow->addWidget(clearColor);
    backgroundRow->addStretch(1);
    layout->addWidget(background);

    auto* content = new QGroupBox(u"$1895 Content and Layout "_qs, this);
    content->setObjectName(u"1049"_qs);
    auto* grid = new QGridLayout(content);
    QPushButton* image = MakeButton(content, ID_IMAGE, u"$1906 Image..."_qs);
    QPushButton* link = MakeButton(content, ID_HYPERLINK, u"$1497 Hyperlink..."_qs);
    QPushButton* clearContent = MakeButton(content, ID_CLEAR_CONTENT, u"$1909 Clear"_qs);
    m_fontCombo = new CCustComboBox(content);
    m_fontCombo->setObjectName(u"1034"_qs);
    m_sizeCombo = new QComboBox(content);
    m_sizeCombo->setObjectName(u"1035"_qs);
    const char* sizes[] = {"8", "10", "12", "14", "18", "24", "36"};
    // The label is a point size, the item data the HTML font size from 1 to 7: "12" stands at
    // index 2 and carries 3, which is what SetFontSize receives.
    for (int i = 0; i < 7; ++i)
        m_sizeCombo->addItem(QString::fromLatin1(sizes[i]), i + 1);
    // No size is shown until OnEditorReady picks one.
    m_sizeCombo->setCurrentIndex(-1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(image);
    buttons->addWidget(link);
    buttons->addWidget(clearContent);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 2);
    grid->addWidget(m_fontCombo, 1, 0);
    grid->addWidget(m_sizeCombo, 1, 1);
    auto* bars = new QHBoxLayout;
    m_formatBar = new CMarginToolBar(kFormatButtons, content);
    m_formatBar->setObjectName(u"1036"_qs);
    bars->addWidget(m_formatBar);
    // Without the alignment bar m_valignBar stays null, so its users must test it.
    if (m_section.HasValignBar()) {
        m_valignBar = new CMarginToolBar(kValignButtons, content);
        m_valignBar->setObjectName(u"1037"_qs);
        bars->addWidget(m_valignBar);
        connect(m_valignBar, &CMarginToolBar::Command, this, &CMarginPropertyPage::OnCommand);
    }
    bars->addStretch(1);
    grid->addLayout(bars, 2, 0, 1, 2);
    m_view = new CHtmlEditCtrl2(content);
    m_view->setObjectName(u"1028"_qs);
    m_view->setMinimumHeight(120);
    grid->addWidget(m_view, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    layout->addWidget(content, 1);

    connect(m_formatBar, &CMarginToolBar::Command, this, &CMarginPropertyPage::OnCommand);
    for (QPushButton* button : {color, clearColor, image, link, clearContent}) {
        // The name "1021" gives back 1021, the id of ID_COLOR.
        const int id = button->objectName().toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // QComboBox emits activated only for a choice by the user, so the presets made in
    // OnEditorReady do not format anything. Before the editor is ready a choice is ignored.
    connect(m_fontCombo, &QComboBox::activated, this, [this] {
        QString face;
        if (m_fontCombo->GetSelectedFont(face) >= 0 && m_editor->IsReady()) {
            m_view->SetFontFace(face);
            m_editor->ArmSync();
        }
    });
    connect(m_sizeCombo, &QComboBox::activated, this, [this] {
        if (m_sizeCombo->currentIndex() >= 0 && m_editor->IsReady()) {
            m_view->SetFontSize(short(m_sizeCombo->currentData().toInt()));
            m_editor->ArmSync();
        }
    });

    // The signals are connected before Start, so that Ready cannot be missed.
    m_editor = new LetterPageEditor(m_view, this);
    connect(m_editor, &LetterPageEditor::Ready, this, &CMarginPropertyPage::OnEditorReady);
    connect(m_editor, &LetterPageEditor::Sync, this, &CMarginPropertyPage::OnSync);
    connect(m_view->page(), &QWebEnginePage::selectionChanged, this, &CMarginPropertyPage::UpdateToolStates);
    m_fontCombo->RequestFill();
    // The counter is raised before use: the first page gets __LcMargin_1.html, the second
    // __LcMargin_2.html. An existing file of that name is opened as it is, so two pages sharing a
    // name would share a start page.
    m_editor->Start(m_section.GetWorkingFolder(), QString::asprintf("__LcMargin_%d.html", ++g_editorCounter),
                    LetterTemplate::kSectionEditorHtml);
    // The editor is not ready yet, so this greys out the formatting bar and sets the alignment
    // buttons from the section.
    UpdateToolStates();
}

void CMarginPropertyPage::OnEditorReady(IHTMLDocument2* document)
{
    // The section must know the document before anything else runs, because OnCommand and
    // RefreshControls fetch it from there. ApplyToDocument then puts the section's state into the
    // start page.
    m_section.SetEditorDocument(document);
    m_section.ApplyToDocument(document);
    m_fontCombo->SelectFontByName(u"Times New Roman"_qs);
    // Index 2 is the "12" entry.
    m_sizeCombo->setCurrentIndex(2);
    UpdateToolStates();
}

void CMarginPropertyPage::OnSync()
{
    m_section.SyncToDocument();
    UpdateToolStates();
}

void CMarginPropertyPage::EditorChanged()
{
    m_editor->ArmSync();
}

void CMarginPropertyPage::RefreshControls()
{
    // Before the editor is ready there is no document to fill; OnEditorReady does it later.
    if (m_section.GetEditorDocument())
        m_section.ApplyToDocument(m_section.GetEditorDocument());
    UpdateToolStates();
}

BOOL CMarginPropertyPage::RelinkImages(ImageCollection& images)
{
    const BOOL changed = CLetterCreatorPage::RelinkImages(images);
    // The sync is armed only when a link really changed, so an unaffected page causes no preview
    // update.
    if (changed)
        EditorChanged();
    return changed;
}

void CMarginPropertyPage::UpdateToolStates()
{
    // The null test covers calls made before the constructor has created the editor host.
    const bool ready = m_editor && m_editor->IsReady();
    for (QAction* action : m_formatBar->actions())
        action->setEnabled(ready);
    // The view is asked about its selection only once it is ready; until then the checks stay as
    // they were.
    if (ready) {
        m_formatBar->Action(ID_BOLD)->setChecked(m_view->IsBold());
        m_formatBar->Action(ID_ITALIC)->setChecked(m_view->IsItalic());
        m_formatBar->Action(ID_UNDERLINE)->setChecked(m_view->IsUnderline());
    }
    if (m_valignBar) {
        const QString& align = m_section.m_valign;
        m_valignBar->Action(ID_VALIGN_TOP)->setChecked(align == u"top"_qs);
        m_valignBar->Action(ID_VALIGN_BOTTOM)->setChecked(align == u"bottom"_qs);
        // Middle is the fallback: an empty alignment, or one that is neither "top" nor "bottom",
        // checks this button, so exactly one of the three is checked.
        m_valignBar->Action(ID_VALIGN_MIDDLE)->setChecked(align != u"top"_qs && align != u"bottom"_qs);
    }
}

// Cases that break reach EditorChanged at the end, while cases that return skip it. Background and
// content commands need both the section's document and the editor's, and do nothing while either
// is null.
void CMarginPropertyPage::OnCommand(int id)
{
    IHTMLDocument2* editor = m_section.GetEditorDocument();
    const bool hasDocument = m_section.GetDocument() != nullptr && editor != nullptr;
    switch (id) {
    case ID_COLOR: {
        // The dialog works on a copy, so cancelling leaves the section's colour and flag
        // untouched.
        COLORREF color = m_section.m_background;
        if (hasDocument && ChooseLetterColor(this, m_section.m_backgroundSet, color)) {
            m_section.m_backgroundSet = true;
            m_section.m_background = color;
            m_section.WriteSectionBackground(FormatHtmlColor(color), editor);
            EditorChanged();
        }
        return;
    }
    case ID_CLEAR_COLOR:
        if (hasDocument) {
            // The flag, not the value, says that there is no colour, since 0 is also black.
            m_section.m_backgroundSet = false;
            m_section.m_background = 0;
            m_section.WriteSectionBackground(QString(), editor);
            EditorChanged();
        }
        return;
    case ID_CLEAR_CONTENT:
        if (hasDocument) {
            m_section.WriteSectionContent(SectionTemplate::kEmptyContent, editor);
            EditorChanged();
        }
        return;
    case ID_IMAGE: m_view->InsertImage(QString()); EditorChanged(); return;
    case ID_HYPERLINK: m_view->CreateLink(QString()); EditorChanged(); return;
    case ID_TEXT_COLOR: {
        // With hasCurrent false this 0 is not preselected; it is only the place for the result.
        COLORREF color = 0;
        if (ChooseLetterColor(this, false, color)) {
            m_view->SetForeColor(FormatHtmlColor(color));
            EditorChanged();
        }
        return;
    }
    case ID_BOLD: m_view->Bold(); break;
    case ID_ITALIC: m_view->Italic(); break;
    case ID_UNDERLINE: m_view->Underline(); break;
    case ID_ALIGN_LEFT: m_view->JustifyLeft(); break;
    case ID_ALIGN_CENTER: m_view->JustifyCenter(); break;
    case ID_ALIGN_RIGHT: m_view->JustifyRight(); break;
    case ID_REMOVE_FORMAT: m_view->RemoveFormat(); return;
    case ID_INDENT: m_view->Indent(); return;
    case ID_OUTDENT: m_view->Outdent(); return;
    case ID_SUBSCRIPT: m_view->Subscript(); return;
    case ID_SUPERSCRIPT: m_view->Superscript(); return;
    case ID_VALIGN_TOP:
    case ID_VALIGN_MIDDLE:
    case ID_VALIGN_BOTTOM:
        // The choice is stored even without an editor document; only writing it into the page
        // depends on one. ID_VALIGN_MIDDLE falls through both tests and gives "middle".
        m_section.m_valign = id == ID_VALIGN_TOP ? u"top"_qs : id == ID_VALIGN_BOTTOM ? u"bottom"_qs : u"middle"_qs;
        if (editor)
            m_section.WriteSectionValign(m_section.m_valign, editor);
        // A checkable button toggles itself when clicked, so clicking the checked one would leave
        // none checked; this restores it from m_valign.
        UpdateToolStates();
        break;
    default: return;
    }
    EditorChanged();
}
