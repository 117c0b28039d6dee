#pragma once
// The small HTML editor of a Body or section page: it writes its start page into the
// working folder (only when no file of that name is there), shows it, and once the view
// reports the document complete (polled every 100 ms after the load notice) turns design
// mode on and hands out the live document. Every edit (a change the view reports, a key
// released in it) arms the page's 100 ms synchronisation to the preview.
#include "foundation/html/CHtmlEditCtrl2.h"
#include "modules/letters/pages/CHTMLDocHostUIHandler.h"
#include "modules/letters/pages/CHTMLEditDesigner.h"

#include <QPointer>
#include <QTimer>

class LetterPageEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadyPollMs = 100;
    static constexpr int kSyncDelayMs = 100;

    LetterPageEditor(CHtmlEditCtrl2* view, QObject* parent);
    ~LetterPageEditor() override;

    // Writes startHtml to folder/fileName when missing and navigates there. FALSE when the
    // file cannot be written (the view then shows startHtml from memory).
    BOOL Start(const QString& folder, const QString& fileName, const QString& startHtml);
    // Shows folder/fileName in view, writing html there first when the file is missing.
    // When it cannot be written the view shows html from memory, with addresses relative
    // to the folder, and the result is the system's error number; else 0.
    static int ShowStartPage(CWebBrowser2* view, const QString& folder, const QString& fileName, const QString& html);
    CHtmlEditCtrl2* View() const { return m_view; }
    bool IsReady() const { return m_ready; }
    // Arms the synchronisation timer (a new edit restarts it).
    void ArmSync() { m_sync.start(kSyncDelayMs); }
    bool IsSyncArmed() const { return m_sync.isActive(); }
    CHTMLDocHostUIHandler& UiHandler() { return m_uiHandler; }
    // The 0x464 messages received (wParam of each), newest last.
    const QList<LONG>& EditorMessages() const { return m_messages; }

signals:
    // The editor's live document, design mode on; one reference stays with the view.
    void Ready(IHTMLDocument2* document);
    void Sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The editor's 0x464 messages arm the synchronisation.
    bool event(QEvent* event) override;

private:
    void PollReady();

    QPointer<CHtmlEditCtrl2> m_view;
    QTimer m_ready100;
    QTimer m_sync;
    bool m_ready = false;
    CHTMLEditDesigner m_designer;
    CHTMLDocHostUIHandler m_uiHandler;
    QList<LONG> m_messages;
};
