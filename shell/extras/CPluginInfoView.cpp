#include "shell/extras/CPluginInfoView.h"

#include "foundation/html/CWebBrowser2.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {
bool IsWebAddress(const QString& target)
{
    return target.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || target.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool IsHtmlFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"htm" || suffix == u"html";
}

// The file's bytes as an HTML document of preformatted text. A file that starts with the
// UTF-8 byte order mark is read as UTF-8; other bytes are read in the system code page, so
// every byte shows as one character.
QString TextDocument(const QString& path)
{
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        static const QByteArray utf8Mark("\xEF\xBB\xBF");
        if (bytes.startsWith(utf8Mark))
            text = QString::fromUtf8(bytes.mid(utf8Mark.size()));
        else
            text = FromSystemCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    text.replace(QChar(0), QChar(0xFFFD));
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><pre style=\"white-space: pre-wrap\">%1</pre></body></html>")
        .arg(text.toHtmlEscaped());
}
} // namespace

CPluginInfoView::CPluginInfoView(const QString& fileOrUrl, const QString& caption, const QIcon& icon, QWidget* parent)
    : CResizableDialog(parent)
    , m_target(fileOrUrl)
    , m_browser(new CWebBrowser2(this))
{
    setObjectName(QStringLiteral("CPluginInfoView"));
    setWindowTitle(caption);
    // Without an icon of its own the window shows the program's.
    if (!icon.isNull())
        setWindowIcon(icon);
    m_browser->setObjectName(QString::number(BROWSER_ID));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 480);
    EnablePlacement(QStringLiteral("POS_HTML_preview"));
    // A link in the shown page opens in the user's browser, not in this window.
    connect(m_browser, &CWebBrowser2::LinkClicked, this, [](const QUrl& url) { OpenUrlViaCommonFun(url.toString()); });
}

void CPluginInfoView::OnInitDialog()
{
    Navigate();
}

void CPluginInfoView::Navigate()
{
    if (IsWebAddress(m_target)) {
        m_browser->SetBlockRemoteContent(false);
        m_browser->load(QUrl(m_target));
    } else if (IsHtmlFile(m_target)) {
        m_browser->Navigate(m_target);
    } else {
        m_browser->setHtml(TextDocument(m_target));
    }
}
