/*
 * Hosts an editable HTML view: loads its start page, waits until the document is usable, and
 * gathers signs of editing into a delayed Sync signal. DocumentComplete starts polling; PollReady
 * then turns on design mode, attaches the input watcher and the context menu, and emits Ready. Key
 * releases, ContentChanged and posted editor messages all lead to ArmSync.
 */
#include "modules/letters/pages/LetterPageEditor.h"

#include "modules/letters/pages/LetterEditorEvent.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>

LetterPageEditor::LetterPageEditor(CHtmlEditCtrl2* view, QObject* parent)
    : QObject(parent)
    , m_view(view)
{
    // Single shot, so one arming yields one Sync rather than a repeating one.
    m_sync.setSingleShot(true);
    connect(&m_ready100, &QTimer::timeout, this, &LetterPageEditor::PollReady);
    connect(&m_sync, &QTimer::timeout, this, &LetterPageEditor::Sync);
    connect(m_view, &CWebBrowser2::DocumentComplete, this, [this](bool) { m_ready100.start(kReadyPollMs); });
    connect(m_view, &CHtmlEditCtrl2::ContentChanged, this, &LetterPageEditor::ArmSync);
    m_view->installEventFilter(this);
    m_uiHandler.Install(m_view);
}

LetterPageEditor::~LetterPageEditor()
{
    if (!m_view)
        return;
    m_view->removeEventFilter(this);
    for (QObject* child : m_view->children())
        child->removeEventFilter(this);
}

// Messages posted by the designer arrive here, because PollReady makes this object its owner.
bool LetterPageEditor::event(QEvent* event)
{
    if (event->type() == LetterEditorEvent::kType) {
        m_messages << static_cast<LetterEditorEvent*>(event)->WParam();
        ArmSync();
        return true;
    }
    return QObject::event(event);
}

BOOL LetterPageEditor::Start(const QString& folder, const QString& fileName, const QString& startHtml)
{
    return ShowStartPage(m_view, folder, fileName, startHtml) == 0 ? TRUE : FALSE;
}

int LetterPageEditor::ShowStartPage(CWebBrowser2* view, const QString& folder, const QString& fileName, const QString& html)
{
    const QString path = QDir(folder).filePath(fileName);
    // An existing start page is kept and opened as it is.
    if (!QFile::exists(path)) {
        // Cleared so that an old error is not reported; if the failure sets none, EIO stands in
        // and the result is still non-zero.
        errno = 0;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
            const int error = errno != 0 ? errno : EIO;
            // The page is shown from memory instead. The trailing slash makes relative links
            // resolve inside the folder, not beside it.
            view->setHtml(html, QUrl::fromLocalFile(QDir(folder).absolutePath() + u'/'));
            return error;
        }
    }
    view->Navigate(path);
    return 0;
}

void LetterPageEditor::PollReady()
{
    // Not complete yet: the timer keeps running and asks again.
    if (m_view->GetReadyState() != CWebBrowser2::Complete)
        return;
    m_ready100.stop();
    m_view->SetDesignMode(TRUE);
    HtmlPtr<IHTMLDocument2> document;
    if (FAILED(m_view->GetDocument(document.Out())))
        return;
    m_ready = true;
    m_designer.Attach(m_view);
    m_designer.SetOwner(this);
    m_uiHandler.SetEditor(m_view);
    m_uiHandler.SetOwner(this);
    // Emitted last, so that receivers find m_ready set and the menu and watcher connected.
    emit Ready(document.Get());
}

bool LetterPageEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded && watched == m_view) {
        // The engine's render widget receives the keys.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::KeyRelease) {
        // Releases are seen from the start, before the designer is attached.
        ArmSync();
    }
    return QObject::eventFilter(watched, event);
}
