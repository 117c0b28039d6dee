/*
 * Offers the formatting controls for the HTML editor and shows the formatting at its selection.
 * Buttons only emit Command with their id, while the face, size and colour boxes act on the editor
 * directly and store the choice in the registry. In the other direction, the editor's
 * ContentChanged schedules a refresh that reads the selection back into the buttons and the face
 * and size lists. SetEditor ties the bar to an editor; without one the three boxes change and
 * store nothing.
 */
#include "mailui/composer/ComposerFormatBar.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CFontPreviewCombo.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mailui/composer/CColourPicker.h"
#include "mailui/composer/ComposerCommands.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolBar>

namespace {
// The family of a face as the desktop lists it: without the foundry Qt adds in brackets
// when two foundries make faces of one name ("Z003 [UKWN]").
QString FamilyName(const QString& face)
{
    // A bracket at the very start would leave an empty name, so the face is cut only when text
    // precedes it.
    const qsizetype foundry = face.indexOf(QStringLiteral(" ["));
    return (foundry > 0 ? face.left(foundry) : face).trimmed();
}

// A language line, or the fallback when the language file lacks it; tips are cut at 80.
QString TipText(const QString& line, const QString& fallback, const QString& suffix = QString())
{
    // The suffix is joined before the cut, so a very long language line can push out the key name
    // at its end.
    return ((line.isEmpty() ? fallback : line) + suffix).left(80);
}
} // namespace

ComposerFormatBar::ComposerFormatBar(QWidget* parent)
    : QWidget(parent)
    , m_toolBar(new QToolBar(this))
    , m_face(new CFontPreviewCombo(this))
    , m_size(new QComboBox(this))
    , m_colour(new CColourPicker(this))
{
    using namespace ComposerCommand;
    m_toolBar->setObjectName(QStringLiteral("1223"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddButton(BackColour, QStringLiteral("Bg"), TipText(LangLine(1500), QStringLiteral("Background colour")));
    AddButton(Emoticon, QStringLiteral(":-)"), TipText(LangLine(1495), QStringLiteral("Insert emoticon"), QStringLiteral(" F2")));
    m_toolBar->addSeparator();
    AddButton(TextStyle, QStringLiteral("Style"), TipText(LangLine(1492), QStringLiteral("Text style")));
    m_toolBar->addSeparator();
    AddButton(Bold, QStringLiteral("B"), QStringLiteral("Bold"), true);
    AddButton(Italic, QStringLiteral("I"), QStringLiteral("Italic"), true);
    AddButton(Underline, QStringLiteral("U"), TipText(LangLine(1498), QStringLiteral("Underline")), true);
    AddButton(Strike, QStringLiteral("S"), TipText(LangLine(1499), QStringLiteral("Strike")), true);
    m_toolBar->addSeparator();
    AddButton(OrderedList, QStringLiteral("1."), QStringLiteral("Numbered list"));
    AddButton(UnorderedList, QStringLiteral("\u2022"), QStringLiteral("Bulleted list"));
    AddButton(JustifyLeft, QStringLiteral("\u2190"), TipText(LangLine(1913), QStringLiteral("Align left")));
    AddButton(JustifyCenter, QStringLiteral("\u2194"), TipText(LangLine(1915), QStringLiteral("Center")));
    AddButton(JustifyRight, QStringLiteral("\u2192"), TipText(LangLine(1914), QStringLiteral("Align right")));
    m_toolBar->addSeparator();
    AddButton(HorizontalLine, QStringLiteral("\u2014"), TipText(LangLine(1501), QStringLiteral("Horizontal line")));
    AddButton(Hyperlink, QStringLiteral("Link"), TipText(LangLine(1497), QStringLiteral("Hyperlink")));
    AddButton(Picture, QStringLiteral("Pic"), TipText(LangLine(1484), QStringLiteral("Picture")));
    AddButton(RemoveFormat, QStringLiteral("Tx"), TipText(LangLine(255), QStringLiteral("Remove formatting")));
    // The action must already be in m_actions here, so this follows the AddButton calls.
    QFont bold = m_actions.value(Bold)->font();
    bold.setBold(true);
    m_actions.value(Bold)->setFont(bold);

    m_face->setObjectName(QStringLiteral("1404"));
    m_face->setMinimumWidth(150);
    m_face->InitWithGlyphs(QImage(), QStringLiteral("FontComboCache"), HKEY_CURRENT_USER);
    m_size->setObjectName(QStringLiteral("1403"));
    for (const char* size : {"1 (8 pt)", "2 (10 pt)", "3 (12 pt)", "4 (14 pt)", "5 (18 pt)", "6 (24 pt)", "7 (36 pt)"})
        m_size->addItem(QString::fromLatin1(size));
    m_colour->setObjectName(QStringLiteral("1481"));
    m_colour->SetDefaultText(LangLine(231).isEmpty() ? QStringLiteral("Auto") : LangLine(231));
    m_colour->SetCustomText(LangLine(505).isEmpty() ? QStringLiteral("More settings") : LangLine(505));
    // Restores the colour that ApplyColour stored last. ColourChosen is connected further down, so
    // this call cannot reach the editor or write the value back.
    m_colour->SetColour(COLORREF(ReadRegInt(u"Email_last_color", 255, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)));

    // The activated signal comes only from a choice by the user. When RefreshFromSelection sets a
    // row in these lists, nothing is applied to the text or stored.
    connect(m_face, &QComboBox::activated, this, [this] { ApplyFace(); });
    connect(m_size, &QComboBox::activated, this, [this] {
        ApplySize();
        if (m_editor)
            m_editor->setFocus();
    });
    connect(m_colour, &CColourPicker::ColourChosen, this, &ComposerFormatBar::ApplyColour);

    // The toolbar never folds its buttons away behind an overflow arrow.
    m_toolBar->setMinimumWidth(m_toolBar->sizeHint().width());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_toolBar);
    row->addWidget(m_face);
    row->addWidget(m_size);
    row->addWidget(m_colour);
    row->addStretch(1);
}

void ComposerFormatBar::AddButton(int commandId, const QString& text, const QString& tip, bool checkable)
{
    QAction* action = m_toolBar->addAction(text);
    action->setData(commandId);
    action->setToolTip(tip);
    action->setCheckable(checkable);
    // The tool bar creates the button widget in addAction, so it can be looked up only after that
    // call. Its object name is the command id in decimal.
    m_toolBar->widgetForAction(action)->setObjectName(QString::number(commandId));
    // The button shows the selection's state; a press is a command, not a toggle.
    connect(action, &QAction::triggered, this, [this, action, commandId] {
        // Qt flips a checkable action before it emits triggered, so this flips it back. With Bold
        // off, a click turns the button on, this line turns it off again, and the next refresh
        // shows what the editor reports. setChecked does not emit triggered, so the handler is not
        // entered again.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        emit Command(commandId);
    });
    m_actions.insert(commandId, action);
}

void ComposerFormatBar::SetEditor(CHtmlEditCtrl2* editor)
{
    // Without this, a previous editor that still exists would go on scheduling refreshes for the
    // new one.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (editor)
        connect(editor, &CHtmlEditCtrl2::ContentChanged, this, &ComposerFormatBar::ScheduleRefresh);
}

void ComposerFormatBar::ScheduleRefresh()
{
    // One refresh for a burst of notices; the queries wait for the engine.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the queries, so a change reported while they run can schedule another
        // refresh.
        m_refreshPending = false;
        RefreshFromSelection();
    });
}

void ComposerFormatBar::RefreshFromSelection()
{
    // The editor may have been replaced or taken away between scheduling and this call. If it is
    // absent or its document is not yet interactive, the controls keep their state and Refreshed
    // is not emitted.
    if (!m_editor || m_editor->GetReadyState() < CWebBrowser2::Interactive)
        return;
    using namespace ComposerCommand;
    m_actions.value(Bold)->setChecked(m_editor->IsBold());
    m_actions.value(Italic)->setChecked(m_editor->IsItalic());
    m_actions.value(Underline)->setChecked(m_editor->IsUnderline());
    m_actions.value(Strike)->setChecked(m_editor->IsStrikeThrough());
    // A list that has the focus is left alone, so a refresh does not change the row while the user
    // is choosing.
    if (!m_size->hasFocus()) {
        short size = 0;
        const bool known = SUCCEEDED(m_editor->GetFontSize(size)) && size >= 1 && size <= 7;
        // Sizes 1 to 7 map to rows 0 to 6, so size 3 selects "3 (12 pt)". A failed query or
        // another size leaves the list with no selection.
        m_size->setCurrentIndex(known ? size - 1 : -1);
    }
    if (!m_face->hasFocus()) {
        QString face;
        if (m_editor && SUCCEEDED(m_editor->GetFontFace(face)))
            face = face.section(u',', 0, 0).remove(u'"').remove(u'\'').trimmed();
        // The full item text is tried first, ignoring case. If that fails, the loop compares names
        // without their foundry, so "Z003" still finds "Z003 [UKWN]"; the first match wins, and no
        // match clears the selection.
        int row = face.isEmpty() ? -1 : m_face->findText(face, Qt::MatchFixedString);
        for (int i = 0; row < 0 && !face.isEmpty() && i < m_face->count(); ++i)
            if (FamilyName(m_face->itemText(i)).compare(face, Qt::CaseInsensitive) == 0)
                row = i;
        m_face->setCurrentIndex(row);
    }
    emit Refreshed();
}

void ComposerFormatBar::ApplyFace()
{
    // The document and the registry get the name without the foundry, the same form that
    // RefreshFromSelection can match again.
    const QString face = FamilyName(m_face->currentText());
    if (!m_editor || face.isEmpty())
        return;
    m_editor->SetFontFace(face);
    WriteRegString(u"HTML_last_font", face, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void ComposerFormatBar::ApplySize()
{
    const int row = m_size->currentIndex();
    if (!m_editor || row < 0)
        return;
    // Rows count from 0 and HTML sizes from 1, so row 2 applies and stores size 3.
    m_editor->SetFontSize(short(row + 1));
    WriteRegInt(u"HTML_last_font_size", row + 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void ComposerFormatBar::ApplyColour(COLORREF colour)
{
    if (!m_editor)
        return;
    m_editor->SetForeColor(colour);
    // Stored as an int and cast back to COLORREF by the constructor, so the next bar starts with
    // this colour.
    WriteRegInt(u"Email_last_color", int(colour), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
