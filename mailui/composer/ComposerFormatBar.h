#pragma once
// The composer's format row for the HTML editor: the format toolbar, the font face and size
// combos and the text colour button. The toolbar's pressed buttons and the combos follow
// the editor's selection each time the editor reports a change of selection or content.
// A chosen face, size or colour is applied to the selection and remembered
// ("HTML_last_font", "HTML_last_font_size", "Email_last_color").
#include "platform/WinTypes.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class CColourPicker;
class CFontPreviewCombo;
class CHtmlEditCtrl2;
class QAction;
class QComboBox;
class QToolBar;

class ComposerFormatBar : public QWidget {
    Q_OBJECT
public:
    explicit ComposerFormatBar(QWidget* parent = nullptr);

    // Follows this editor from now on; null stops following.
    void SetEditor(CHtmlEditCtrl2* editor);
    // Reads the selection's bold, italic, underline and strike states and its face and
    // size into the controls (a control with the focus keeps what the user is choosing).
    void RefreshFromSelection();
    // The face combo's text becomes the selection's face.
    void ApplyFace();
    // The size combo's row + 1 becomes the selection's size.
    void ApplySize();
    void ApplyColour(COLORREF colour);

    QAction* Action(int commandId) const { return m_actions.value(commandId); }
    QToolBar* ToolBar() const { return m_toolBar; }
    CFontPreviewCombo* FaceCombo() const { return m_face; }
    QComboBox* SizeCombo() const { return m_size; }
    CColourPicker* ColourButton() const { return m_colour; }

signals:
    // A toolbar button was pressed.
    void Command(int commandId);
    // The controls show the selection's state (after RefreshFromSelection).
    void Refreshed();

private:
    void AddButton(int commandId, const QString& text, const QString& tip, bool checkable = false);
    void ScheduleRefresh();

    QToolBar* m_toolBar;
    CFontPreviewCombo* m_face;
    QComboBox* m_size;
    CColourPicker* m_colour;
    QHash<int, QAction*> m_actions;
    QPointer<CHtmlEditCtrl2> m_editor;
    bool m_refreshPending = false;
};
