#pragma once
// What a template sets for the whole mail: the background picture with its tiling and
// position, the background, text, link and visited-link colours, the font of the message
// text, and optionally a message text of its own that replaces the mail's.
#include "modules/letters/model/TemplatePart.h"
#include "platform/WinTypes.h"

class BodyTemplate : public TemplatePart {
public:
    // Positions of the background picture: indices into these words.
    static const QStringList kHorizontalWords; // left, center, right
    static const QStringList kVerticalWords;   // top, center, bottom
    static constexpr int kCenter = 1;

    explicit BodyTemplate(const QString& workingFolder);

    void ReadArchive(CArchive& archive) override;
    void ReadDocument(IHTMLDocument2* document) override;
    void WriteArchive(CArchive& archive, ImageCollection& images) override;
    void ApplyToDocument(IHTMLDocument2* document) override;
    bool RelinkImages(ImageCollection& images) override;
    QString GetStateString() const override;

    // "BODY{background-repeat:...;background-position:<vertical> <horizontal>;}".
    QString BodyStyleText() const;
    static QString FormatBodyStyle(bool tile, const QString& vertical, const QString& horizontal);
    // Tiling and position from a body style text: a position rule without keywords is
    // centred both ways.
    void ParseBodyStyle(const QString& css);

    // Settings.
    bool m_tile = false;
    int m_horizontal = kCenter;
    int m_vertical = kCenter;
    QString m_backgroundPicture;
    bool m_backgroundColorSet = false;
    COLORREF m_backgroundColor = 0;
    bool m_textColorSet = false;
    COLORREF m_textColor = 0;
    bool m_linkColorSet = false;
    COLORREF m_linkColor = 0;
    bool m_visitedColorSet = false;
    COLORREF m_visitedColor = 0;
    QString m_fontFace;
    int m_fontSize = -1;
    QString m_ownBody;
    bool m_hasOwnBody = false;
};
