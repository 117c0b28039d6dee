/*
 * Lets the user choose an old reminders folder or an iCalendar file and has it imported as a new
 * calendar layer. The public members carry the values: OnInitDialog copies them into the widgets,
 * and OnOK copies the widgets back before it imports. Browsing goes through a replaceable picker
 * and changes only the text fields. OnOK then finds a free layer path, passes it with the source
 * and the name to the shared CAlarmEventHolder, shows what was reported and ends the dialog.
 */
#include "plugins/calendar/import/CImportDlg.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CImportReport.h"

#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kLangTitle = 1993;
constexpr int kLangOldReminders = 2100;
constexpr int kLangChooseFolder = 2101;
constexpr int kLangICalendar = 9300;
constexpr int kLangNotImported = 9301;
constexpr int kLangImportedInPart = 9302;

QString CalendarFolder()
{
    return QString::fromUtf16(GetCalendarFolder());
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}
} // namespace

CImportDlg::CImportDlg(QWidget* parent)
    : CResizableDialog(parent)
{
    setObjectName(QStringLiteral("204"));
    setWindowTitle(QStringLiteral("$1993 Import Layer..."));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("1119"));
    m_source = new QLineEdit(this);
    m_source->setObjectName(QStringLiteral("8000"));
    auto* browse = new CTrackLookButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("8003"));
    m_layerName = new QLineEdit(this);
    m_layerName->setObjectName(QStringLiteral("8001"));
    auto* buttons = new QDialogButtonBox(this);
    // Made without a parent because addButton hands it to the button box, which owns it from then
    // on; the same holds for the Cancel button.
    auto* ok = new CTrackLookButton(QStringLiteral("$50 OK"));
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"));
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(QStringLiteral("$2095 Type of data to import:"), m_type, this), 0, 0, 1, 2);
    layout->addWidget(m_type, 1, 0, 1, 2);
    layout->addWidget(Label(QStringLiteral("$2096 Source file or directory:"), m_source, this), 2, 0, 1, 2);
    layout->addWidget(m_source, 3, 0);
    layout->addWidget(browse, 3, 1);
    layout->addWidget(Label(QStringLiteral("$2098 Output layer name:"), m_layerName, this), 4, 0, 1, 2);
    layout->addWidget(m_layerName, 5, 0, 1, 2);
    layout->addWidget(buttons, 6, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    setMinimumWidth(420);

    // Set here and not in OnInitDialog, so a caller can still put another source in place between
    // construction and the start of the dialog.
    m_strSource = CalendarFolder() + QStringLiteral("/");
    connect(browse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CResizableDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CResizableDialog::reject);
}

void CImportDlg::OnInitDialog()
{
    // The items must be added in the order of ImportType: OnBrowse and OnOK compare the combo box
    // index directly with typeOldReminders and typeICalendar.
    m_type->addItem(HostLanguageText::Get(kLangOldReminders));
    m_type->addItem(HostLanguageText::Get(kLangICalendar));
    m_type->setCurrentIndex(m_iType);
    m_source->setText(m_strSource);
    m_layerName->setText(m_strLayerName);
}

QString CImportDlg::PickWithSystemDialog(QWidget* parent, const PickRequest& request)
{
    if (request.folder)
        return QFileDialog::getExistingDirectory(parent, request.title, request.start);
    return QFileDialog::getOpenFileName(parent, request.title, request.start, request.filter);
}

void CImportDlg::OnBrowse()
{
    PickRequest request;
    request.start = m_source->text();
    if (m_type->currentIndex() == typeOldReminders) {
        request.folder = true;
        request.title = HostLanguageText::Get(kLangChooseFolder);
        const QString folder = m_picker(this, request);
        // A chosen folder ends in a slash, like the default source from the constructor; a
        // cancelled pick leaves the field as it was.
        if (!folder.isEmpty())
            m_source->setText(folder.endsWith(u'/') ? folder : folder + QStringLiteral("/"));
        return;
    }
    request.filter = QStringLiteral("Mozilla Calendar (*.ics)");
    QString file = m_picker(this, request);
    if (file.isEmpty())
        return;
    // A typed name without a suffix gets one, "holidays" becoming "holidays.ics", unless a file
    // called just "holidays" exists.
    if (QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file))
        file += QStringLiteral(".ics");
    m_source->setText(file);
    // Only the untouched default name is replaced, so this text must stay equal to the initial
    // value of m_strLayerName. Picking "work.home.ics" gives "work.home"; a second pick then
    // leaves that name alone.
    if (m_layerName->text() == QLatin1String("My New Layer"))
        m_layerName->setText(QFileInfo(file).completeBaseName());
}

QString CImportDlg::FreeLayerPath()
{
    const QString folder = CalendarFolder();
    // Gaps are filled first: with layers 1 and 3 present the result is number 2. Only a name is
    // chosen here, no file is created.
    for (int number = 1; number <= kMaxLayerNumber; ++number) {
        const QString path = folder + QStringLiteral("/ImportedLayer%1.cal").arg(number);
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void CImportDlg::OnOK()
{
    m_iType = m_type->currentIndex();
    m_strSource = m_source->text();
    m_strLayerName = m_layerName->text();
    const QString layerPath = FreeLayerPath();
    CImportReport report;
    BOOL imported = FALSE;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    if (!layerPath.isEmpty() && m_iType == typeOldReminders)
        imported = store.ImportOldReminders(m_strSource, layerPath, m_strLayerName, &report);
    else if (!layerPath.isEmpty() && m_iType == typeICalendar)
        imported = store.ImportICalendar(m_strSource, layerPath, m_strLayerName, &report);
    // A successful import can have report lines too, so the icon follows the result and not the
    // presence of a report.
    if (!report.IsEmpty())
        DialogService::MessageBox(report.Text(HostLanguageText::Get(kLangNotImported), HostLanguageText::Get(kLangImportedInPart)),
                                  HostLanguageText::Get(kLangTitle), MB_OK | (imported ? MB_ICONINFORMATION : MB_ICONWARNING));
    EndDialog(imported ? IDOK : IDCANCEL);
}
