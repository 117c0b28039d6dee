/*
 * Shows and edits the list of common misspellings as a two-column table with two edits above it.
 * The first activation reads the file into sorted rows; after that the table itself holds the
 * data, and Pairs and SaveList read it back from there. Typing in an edit writes into the selected
 * row, and selecting a row fills the edits. The m_bRefresh flag stops the second path while the
 * first one runs. The last row is kept as the place for a new pair.
 */
#include "modules/spellcheck/CPrPgeSpellOptions_Common.h"

#include "foundation/HostLanguageText.h"
#include "modules/spellcheck/core/CommonMisspellings.h"
#include "modules/spellcheck/core/SpellCharClasses.h"

#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTableWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Serves both as the visible text of the last row and as the mark by which UpdateSelectedRow and
// SaveList recognise an untouched cell.
QString NewRowText()
{
    return HostLanguageText::Get(1838);
}
} // namespace

// The page keeps a reference to the character classes, not a copy, so they must outlive it. The
// file is not touched here; OnSetActive reads it.
CPrPgeSpellOptions_Common::CPrPgeSpellOptions_Common(const QString& caption, QString path,
                                                     const SpellCharClasses& page, QWidget* parent)
    : CResizablePage(caption, parent)
    , m_path(std::move(path))
    , m_page(page)
{
    setObjectName(u"133"_qs);
    auto* incorrectLabel = new QLabel(u"$1819 Incorrect Spelling"_qs, this);
    auto* correctLabel = new QLabel(u"$1820 Correct Spelling"_qs, this);
    m_incorrect = new QLineEdit(this);
    m_incorrect->setObjectName(u"1034"_qs);
    m_correct = new QLineEdit(this);
    m_correct->setObjectName(u"1035"_qs);
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(u"1036"_qs);
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    // The list would get the Delete key itself, so eventFilter looks at its events first.
    m_list->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(incorrectLabel, 0, 0);
    grid->addWidget(correctLabel, 0, 1);
    grid->addWidget(m_incorrect, 1, 0);
    grid->addWidget(m_correct, 1, 1);
    grid->addWidget(m_list, 2, 0, 1, 2);
    grid->setRowStretch(2, 1);
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));

    // textEdited fires for the user's typing but not for setText, so filling the edits from a row
    // does not write back into that row.
    connect(m_incorrect, &QLineEdit::textEdited, this, &CPrPgeSpellOptions_Common::UpdateSelectedRow);
    connect(m_correct, &QLineEdit::textEdited, this, &CPrPgeSpellOptions_Common::UpdateSelectedRow);
    // The check matters when UpdateSelectedRow selects a row itself: without it the row's old text
    // would replace what the user is typing.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_bRefresh)
            ShowSelectedRow();
    });
    // Clicking the row that is already selected changes no selection, so the click has its own
    // handler to bring the row's text back into the edits.
    connect(m_list, &QTableWidget::cellClicked, this, [this] {
        if (m_bRefresh)
            ShowSelectedRow();
    });
}

BOOL CPrPgeSpellOptions_Common::OnSetActive()
{
    // Loads once only, because a second load would throw away edits made before the user moved to
    // another tab.
    if (!m_bInitialised)
        LoadList();
    return TRUE;
}

int CPrPgeSpellOptions_Common::SelectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    // With single selection of whole rows there is at most one range, and its top row is the
    // selected row.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void CPrPgeSpellOptions_Common::AddRow(const QString& incorrect, const QString& correct)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->setItem(row, 0, new QTableWidgetItem(incorrect));
    m_list->setItem(row, 1, new QTableWidgetItem(correct));
}

void CPrPgeSpellOptions_Common::LoadList()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= CommonMisspellings::kMaxFileBytes) {
        const QByteArray bytes = file.readAll();
        for (const QByteArray& raw : bytes.split('\n')) {
            const QByteArray line = raw.trimmed();
            // The first "=" splits the line: "teh = the\r" gives "teh" and "the", and "a=b=c"
            // gives "a" and "b=c". Lines without one are skipped.
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            pairs.emplace_back(line.left(equals).trimmed().toStdString(), line.mid(equals + 1).trimmed().toStdString());
        }
    }
    // Sorts by the file's own bytes, before conversion to Unicode. The unsigned comparison puts
    // byte E9 after "z"; where char is signed it would come before "a". Pairs with the same
    // incorrect word keep their file order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    m_list->setRowCount(0);
    for (const auto& [incorrect, correct] : pairs)
        AddRow(m_page.ToUnicode(incorrect), m_page.ToUnicode(correct));
    // Added after the sorted pairs, since other methods take the last row for the new one.
    AddRow(NewRowText(), NewRowText());
    m_bInitialised = true;
}

void CPrPgeSpellOptions_Common::ShowSelectedRow()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_incorrect->setText(m_list->item(row, 0)->text());
    m_correct->setText(m_list->item(row, 1)->text());
}

void CPrPgeSpellOptions_Common::UpdateSelectedRow()
{
    m_bRefresh = false;
    QString incorrect = m_incorrect->text().trimmed();
    QString correct = m_correct->text().trimmed();
    // Selecting the last row puts its placeholder into both edits. When "teh" is typed in the
    // first, the second still holds the placeholder, so the row becomes "teh" with an empty
    // correction.
    if (incorrect == NewRowText())
        incorrect.clear();
    if (correct == NewRowText())
        correct.clear();
    const int last = m_list->rowCount() - 1;
    int row = SelectedRow();
    if (row < 0 && last >= 0) {
        row = last;
        m_list->selectRow(row);
        m_list->scrollToItem(m_list->item(row, 0));
    }
    if (row >= 0) {
        m_list->item(row, 0)->setText(incorrect);
        m_list->item(row, 1)->setText(correct);
        // The placeholder row has just become a real pair, so a new one follows. With 5 rows,
        // typing in row 4 adds row 5; at the next key the last row is 5 and nothing is added.
        if (row == last)
            AddRow(NewRowText(), NewRowText());
    }
    m_bRefresh = true;
}

void CPrPgeSpellOptions_Common::DeleteSelectedRow()
{
    const int row = SelectedRow();
    // The placeholder row cannot be deleted. This also means that a row is left at the same index
    // after the removal, so it can be selected and its item is not null.
    if (row < 0 || row == m_list->rowCount() - 1)
        return;
    m_list->removeRow(row);
    m_list->selectRow(row);
    m_list->scrollToItem(m_list->item(row, 0));
}

bool CPrPgeSpellOptions_Common::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedRow();
        // Reports the key as handled, so the table does not process it as well.
        return true;
    }
    return CResizablePage::eventFilter(watched, event);
}

QList<QPair<QString, QString>> CPrPgeSpellOptions_Common::Pairs() const
{
    QList<QPair<QString, QString>> pairs;
    for (int row = 0; row < m_list->rowCount(); ++row)
        pairs.append({m_list->item(row, 0)->text(), m_list->item(row, 1)->text()});
    return pairs;
}

void CPrPgeSpellOptions_Common::SaveList(const QString& path) const
{
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return;
    for (const QPair<QString, QString>& pair : Pairs()) {
        std::string incorrect;
        std::string correct;
        // A pair is left out whole if either word has a character that the dictionary's page
        // cannot hold.
        if (pair.first == NewRowText() || !m_page.FromUnicode(pair.first, incorrect) ||
            !m_page.FromUnicode(pair.second, correct))
            continue;
        file.write((incorrect + "=" + correct + "\r\n").c_str());
    }
    // Only the commit replaces the old file; until then it stays as it was.
    file.commit();
}
