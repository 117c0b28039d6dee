#pragma once
// What the three pages of the update wizard share: the side picture, the caption strip on
// the orange-to-red gradient in the title font, the web-site button, and the wizard's own
// steps (Next, Back, Finish) that the sheet asks the shown page for.
#include "foundation/controls/CResizablePage.h"

#include <QPointer>

class CGradientStatic;
class CTrackLookButton;
class QLabel;
class QVBoxLayout;

namespace LiveUpdate {

class CUpdateApp;
class CWizard;

class CLiveUpdatePage : public CResizablePage {
    Q_OBJECT
public:
    static constexpr int CAPTION_ID = 1004;
    static constexpr int WEB_SITE_BUTTON_ID = 102;
    // Below this the web-site button has no room and is hidden.
    static constexpr int WEB_SITE_MIN_HEIGHT = 20;

    CLiveUpdatePage(CUpdateApp& app, const QString& caption, QWidget* parent = nullptr);

    // 0 goes on to the next page, -1 stays.
    virtual int OnWizardNext();
    virtual int OnWizardBack();
    // TRUE lets the wizard end.
    virtual BOOL OnWizardFinish();

    void SetWizard(CWizard* wizard) { m_wizard = wizard; }
    CWizard* Wizard() const { return m_wizard; }
    CGradientStatic* Caption() const { return m_caption; }
    CTrackLookButton* WebSiteButton() const { return m_webSite; }

protected:
    // The page's own controls go here, below the caption.
    QVBoxLayout* Content() const { return m_content; }
    // The web-site button reaches down to the bottom of this control.
    void SetWebSiteReference(QWidget* reference) { m_reference = reference; }
    CUpdateApp& App() const { return m_app; }
    bool IsBackground() const;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PlaceWebSiteButton();

    CUpdateApp& m_app;
    CWizard* m_wizard = nullptr;
    CGradientStatic* m_caption;
    QLabel* m_picture;
    CTrackLookButton* m_webSite;
    QVBoxLayout* m_content;
    QPointer<QWidget> m_reference;
};

} // namespace LiveUpdate
