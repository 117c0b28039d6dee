#pragma once
// The appearance page: the colours of the gradient title bars of every window of the suite
// (with a test title bar), how plug-in tabs are captioned, centred button texts, grid lines
// in lists, the look of buttons (applied to the running program at once), and whether the
// main window's tabs take one row or several. Most of it is read when windows are made, so
// the page says a restart is needed.
#include "settings/CSetupModalPage.h"

#include <QColorDialog>
#include <QPointer>

class CGradientStatic;
class CTrackLookButton;
class QCheckBox;
class QLabel;
class QRadioButton;

class CSetupOgolneWyglad : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 276;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_CUSTOM_COLOURS = 1349;
    static constexpr int ID_LEFT_SAMPLE = 1347;
    static constexpr int ID_RIGHT_SAMPLE = 1352;
    static constexpr int ID_TEXT_SAMPLE = 1354;
    static constexpr int ID_LEFT_CHOOSE = 1345;
    static constexpr int ID_RIGHT_CHOOSE = 1351;
    static constexpr int ID_TEXT_CHOOSE = 1353;
    static constexpr int ID_TEST_FRAME = 1348;
    static constexpr int ID_TEST = 1060;
    static constexpr int ID_TEST_TITLE = 1050;
    static constexpr int ID_SHOW_VERSION = 1257;
    static constexpr int ID_SHORT_NAMES = 1256;
    static constexpr int ID_CENTRE_TEXT = 1190;
    static constexpr int ID_GRID_LINES = 1260;
    static constexpr int ID_ORDINARY_BUTTONS = 1259;
    static constexpr int ID_ONE_ROW = 1015;
    static constexpr int ID_MANY_ROWS = 1016;

    // The three colours in their order: left, right, text.
    static constexpr int COLOUR_LEFT = 0;
    static constexpr int COLOUR_RIGHT = 1;
    static constexpr int COLOUR_TEXT = 2;

    explicit CSetupOgolneWyglad(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;
    COLORREF Colour(int which) const { return m_colours[which]; }
    // The colour dialog of one colour (while it is open, for whoever drives it).
    QColorDialog* ColourDialog(int which) const { return m_dialogs[which]; }
    CGradientStatic* TestTitleBar() const { return m_testTitle; }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void EnableColourControls();
    void ChooseColour(int which);
    void PaintSample(int which);
    void CreateTestTitleBar();
    void OnTabArrangement(int id);
    void OnButtonLook();

    COLORREF m_colours[3] = {};
    QLabel* m_samples[3] = {};
    CTrackLookButton* m_choose[3] = {};
    QPointer<QColorDialog> m_dialogs[3];
    QCheckBox* m_custom = nullptr;
    QCheckBox* m_showVersion = nullptr;
    QCheckBox* m_shortNames = nullptr;
    QCheckBox* m_centreText = nullptr;
    QCheckBox* m_gridLines = nullptr;
    QCheckBox* m_ordinaryButtons = nullptr;
    QRadioButton* m_oneRow = nullptr;
    QRadioButton* m_manyRows = nullptr;
    CTrackLookButton* m_test = nullptr;
    QWidget* m_testFrame = nullptr;
    CGradientStatic* m_testTitle = nullptr;
};
