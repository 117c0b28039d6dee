/*
 * Turns a shared library into a page. The constructor opens it and looks up eleven exports, which
 * the getters then use without a plug-in window; five more are looked up on first activation, when
 * the plug-in is asked to create its window here and is told its size. Later activation, movement
 * and resizing are passed on. An export the library lacks stays a null pointer and is skipped at
 * its call. On destruction the plug-in exits, its widgets go, and the library is closed last.
 */
#include "plugins/host/CPluginPP.h"

#include "foundation/BstrConversion.h"
#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include <dlfcn.h>

namespace {
constexpr int kLangFailedToLoad = 9230;
constexpr int kLangFailureAdvice = 9231;

template <class Function>
Function Bind(void* module, const char* name)
{
    // A missing name gives null. The cast cannot check the signature, so Function must agree with
    // what the library defines under that name.
    return reinterpret_cast<Function>(dlsym(module, name));
}

bool MainFlag(LPCWSTR name)
{
    return ReadRegInt(name, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}
} // namespace

CPluginPP::CPluginPP(const QString& dllPath, bool listingOnly)
    : m_listingOnly(listingOnly)
    , m_window([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; })
{
    m_window.SetObject(this);
    // The handle travels as a uint property, the form in which OnInitDialog reads the top
    // window's.
    setProperty("hwnd", uint(m_window.Handle()));
    BindPluginExports(dllPath);
}

CPluginPP::~CPluginPP()
{
    if (m_module == nullptr)
        return;
    if (!m_listingOnly && m_exit != nullptr)
        m_exit();
    // The plug-in's windows are its own; any left in the page go before its code does.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_area && child != m_failureText && child != m_failureAdvice)
            delete child;
    // Last, because destructors of the deleted widgets may lie in the library; the bound pointers
    // lead nowhere from here on.
    dlclose(m_module);
}

void CPluginPP::BindPluginExports(const QString& dllPath)
{
    m_dllPath = dllPath;
    m_pageIndex = -1;
    if (dllPath.isEmpty())
        return;
    // RTLD_NOW makes a library with unresolved symbols fail here and not in a later call;
    // RTLD_LOCAL keeps the equal export names of several plug-ins apart.
    m_module = dlopen(QFile::encodeName(dllPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr)
        return;
    m_getName = Bind<OnGetYourNamePPFn>(m_module, "OnGetYourNamePP");
    m_getIcon = Bind<OnGetYourIconPPFn>(m_module, "OnGetYourIconPP");
    m_start = Bind<OnStartYourBackgroundActivityPPFn>(m_module, "OnStartYourBackgroundActivityPP");
    m_resume = Bind<OnResumeAllBackgroundActivityPPFn>(m_module, "OnResumeAllBackgroundActivityPP");
    m_pause = Bind<OnPauseAllBackgroundActivityPPFn>(m_module, "OnPauseAllBackgroundActivityPP");
    m_exit = Bind<OnExitPPFn>(m_module, "OnExitPP");
    m_nameLine = Bind<OnGetYourName_LineInTxtFileFn>(m_module, "OnGetYourName_LineInTxtFile");
    m_shortNameLine = Bind<OnGetYourShortName_LineInTxtFileFn>(m_module, "OnGetYourShortName_LineInTxtFile");
    m_version = Bind<OnGetYour_VersionFn>(m_module, "OnGetYour_Version");
    m_parentCreatedFn = Bind<OnParentDialogCreatedFn>(m_module, "OnParentDialogCreated");
    m_configuration = Bind<OnGetConfigurationDlgFn>(m_module, "OnGetConfigurationDlg");
}

HICON CPluginPP::GetPluginIcon() const
{
    if (m_module != nullptr && m_getIcon != nullptr)
        return m_getIcon();
    // Loaded at the first need and shared by all pages from then on.
    static const HICON programIcon = LoadIconResource(PROGRAM_ICON);
    return programIcon;
}

QString CPluginPP::GetPluginName() const
{
    if (m_getName == nullptr)
        return QString();
    const char* name = m_getName();
    return name != nullptr ? FromSystemCodePage(name) : QString();
}

QString CPluginPP::GetPluginDisplayName() const
{
    // A plug-in without the export for the current setting has no display name, even if it offers
    // the other one.
    const auto line = MainFlag(u"Setup_plugins_show_small_names") ? m_shortNameLine : m_nameLine;
    if (line == nullptr)
        return QString();
    // The line is the plug-in's to choose: any line of the loaded language file.
    QString name = GetAppLang().GetText(line());
    if (!name.isEmpty() && !MainFlag(u"Setup_plugins_dont_show_ver") && m_version != nullptr) {
        const double version = m_version();
        // One decimal place: 1.5 gives " v1.5" and 2 gives " v2.0".
        if (version != 0.0)
            name += QStringLiteral(" v%1").arg(version, 0, 'f', 1);
    }
    return name;
}

QString CPluginPP::GetTabCaption() const
{
    QString caption = GetPluginDisplayName();
    if (caption.isEmpty())
        caption = GetPluginName();
    return caption.isEmpty() ? QStringLiteral("???") : caption;
}

QString CPluginPP::GetConfigurationCaption() const
{
    if (m_configuration == nullptr)
        return QString();
    // The null second argument asks for the caption alone; a plug-in that sets nothing leaves this
    // null.
    BSTR caption = nullptr;
    m_configuration(&caption, nullptr);
    return TakeBstrText(caption);
}

HWND CPluginPP::GetConfigurationDialog() const
{
    if (m_configuration == nullptr)
        return 0;
    HWND dialog = 0;
    m_configuration(nullptr, &dialog);
    return dialog;
}

void CPluginPP::CallParentDialogCreated(HWND sheet)
{
    if (m_parentCreated)
        return;
    // Set before the call, so a plug-in that leads back here from inside its export is not called
    // twice.
    m_parentCreated = true;
    if (m_parentCreatedFn != nullptr)
        m_parentCreatedFn(sheet);
}

void CPluginPP::StartBackgroundActivity() const
{
    if (m_start != nullptr)
        m_start();
}

void CPluginPP::PauseBackgroundActivity() const
{
    if (m_pause != nullptr)
        m_pause();
}

void CPluginPP::ResumeBackgroundActivity() const
{
    if (m_resume != nullptr)
        m_resume();
}

void CPluginPP::OnInitDialog()
{
    m_initialised = true;
    m_area = new QFrame(this);
    m_area->setObjectName(QString::number(ID_PLUGIN_AREA));
    m_area->setToolTip(QStringLiteral("Used only for positioning"));
    m_failureText = new QLabel(LangLine(kLangFailedToLoad), this);
    m_failureText->setObjectName(QString::number(ID_FAILURE_TEXT));
    m_failureAdvice = new QLabel(LangLine(kLangFailureAdvice), this);
    m_failureAdvice->setObjectName(QString::number(ID_FAILURE_ADVICE));
    for (QLabel* text : {m_failureText, m_failureAdvice}) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
    }
    // The frame covers the whole page; the texts sit over its middle.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame spans rows 0 to 3. Rows 0 and 3 share the spare height, which keeps the texts in
    // rows 1 and 2 centred.
    layout->addWidget(m_area, 0, 0, 4, 1);
    layout->addWidget(m_failureText, 1, 0);
    layout->addWidget(m_failureAdvice, 2, 0);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(3, 1);
    m_area->setVisible(false);
    m_failureText->show();
    m_failureAdvice->show();

    // Bound only now: until the first activation these stay null, so OnMove and resizeEvent send
    // nothing to a plug-in without a window.
    if (m_module != nullptr) {
        m_create = Bind<CreatePPFn>(m_module, "CreatePP");
        m_move = Bind<OnMovePPFn>(m_module, "OnMovePP");
        m_setActive = Bind<OnSetActivatePPFn>(m_module, "OnSetActivatePP");
        m_killActive = Bind<OnKillActivatePPFn>(m_module, "OnKillActivatePP");
        m_size = Bind<OnSizePPFn>(m_module, "OnSizePP");
    }
    const QPoint client = ClientScreenPosition();
    // The plug-in hears of the main window before it creates its own. The page has to be inside
    // that window by now, or window() would yield the page itself.
    CallParentDialogCreated(HWND(window()->property("hwnd").toUInt()));
    if (m_create != nullptr) {
        HWND page = Handle();
        m_create(client.x(), client.y(), &page);
    }
    // The page has its size already: the plug-in's window takes it at once.
    if (m_size != nullptr)
        m_size(width(), height());
}

BOOL CPluginPP::OnSetActive()
{
    if (m_module == nullptr)
        return FALSE;
    if (!m_initialised)
        OnInitDialog();
    // Bound by OnInitDialog just above on the first activation, so CreatePP and OnSizePP precede
    // the first OnSetActivatePP.
    if (m_setActive != nullptr)
        m_setActive();
    return CResizablePage::OnSetActive();
}

BOOL CPluginPP::OnKillActive()
{
    if (m_killActive != nullptr)
        m_killActive();
    return CResizablePage::OnKillActive();
}

void CPluginPP::OnMove(int x, int y)
{
    // Both must be negative: (-1, -1) passes, (-1, 0) does not. They are only a signal; the
    // position sent is measured afresh.
    if (x >= 0 || y >= 0 || m_move == nullptr)
        return;
    const QPoint client = ClientScreenPosition();
    m_move(client.x(), client.y());
}

void CPluginPP::resizeEvent(QResizeEvent* event)
{
    CResizablePage::resizeEvent(event);
    // The frame fills the page without margins: its size is the page's.
    if (m_area != nullptr && m_size != nullptr)
        m_size(event->size().width(), event->size().height());
}

QPoint CPluginPP::ClientScreenPosition() const
{
    return mapToGlobal(QPoint(0, 0));
}
