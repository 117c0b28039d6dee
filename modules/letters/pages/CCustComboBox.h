#pragma once
// The font-name combo of the letter composer's pages: the scalable TrueType and OpenType
// faces of the system (by the font configuration's format; bitmap and Type 1 faces are
// never listed), sorted, each drawn at 9 points in its own face. It fills itself when the
// posted fill request (0x47B) arrives.
#include "platform/WinTypes.h"

#include <QComboBox>

class CCustComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr UINT WM_FILL_FONTS = 0x47B;
    static constexpr int kItemPointSize = 9;

    explicit CCustComboBox(QWidget* parent = nullptr);

    // Turns plain mode off and posts the fill request.
    void RequestFill();
    bool IsFilled() const { return m_filled; }
    // The first face equal to name ignoring case; -1 with the selection unchanged.
    int SelectFontByName(const QString& name);
    // The selected face; -1 when nothing is selected.
    int GetSelectedFont(QString& face) const;
    // The face names the font configuration has as scalable TrueType or OpenType outlines.
    static QStringList ScalableFaces();

signals:
    void Filled();

protected:
    bool event(QEvent* event) override;

private:
    void Fill();

    bool m_plain = true;
    bool m_filled = false;
};
