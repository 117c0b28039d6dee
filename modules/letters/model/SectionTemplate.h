#pragma once
// One outer section of a template (top, bottom, left or right cell of the template table):
// its HTML content, background colour and vertical alignment. Empty sections leave the
// layout: the top and bottom rows go, the left and right cells go.
#include "modules/letters/model/TemplatePart.h"
#include "platform/WinTypes.h"

class SectionTemplate : public TemplatePart {
public:
    enum class Place { Top, Bottom, Left, Right };

    // What a section's content is when it has none of its own.
    static const QString kEmptyContent;

    SectionTemplate(Place place, const QString& workingFolder);

    Place GetPlace() const { return m_place; }
    QString GetRowId() const;
    QString GetCellId() const;
    // Where a new row and a new cell go (-1: at the end) and the cell's column span.
    int GetRowPosition() const;
    int GetCellPosition() const;
    int GetColumnSpan() const;
    // Left and right have the alignment buttons.
    bool HasValignBar() const;
    bool IsRemovableRow() const;
    bool IsRemovableCell() const;

    void ReadArchive(CArchive& archive) override;
    void ReadDocument(IHTMLDocument2* document) override;
    void WriteArchive(CArchive& archive, ImageCollection& images) override;
    void ApplyToDocument(IHTMLDocument2* document) override;
    bool RelinkImages(ImageCollection& images) override;
    QString GetStateString() const override;

    // The section in a document (the part's own when none is given): in the editor document
    // its body, elsewhere the section's cell.
    QString ReadSectionContent(IHTMLDocument2* document = nullptr) const;
    void WriteSectionContent(const QString& html, IHTMLDocument2* document = nullptr) const;
    QString ReadSectionBackground(IHTMLDocument2* document = nullptr) const;
    void WriteSectionBackground(const QString& color, IHTMLDocument2* document = nullptr) const;
    QString ReadSectionValign(IHTMLDocument2* document = nullptr) const;
    void WriteSectionValign(const QString& align, IHTMLDocument2* document = nullptr) const;
    // Adds the section's row (building the template table when needed) and its cell.
    HRESULT EnsureSectionCell(IHTMLDocument2* document) const;
    static bool IsEmptyContent(const QString& html);
    bool IsEmptySection() const;
    // The editor's content pushed into the part's document, as after an edit.
    void SyncToDocument();

    // Settings.
    bool m_backgroundSet = false;
    COLORREF m_background = 0;
    QString m_content;
    QString m_valign = u"middle"_qs;

private:
    IHTMLDocument2* Target(IHTMLDocument2* document) const;
    bool IsEditor(IHTMLDocument2* document) const;
    HRESULT SectionElement(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& element) const;
    // The section's settings into document, after the removal of an empty section.
    void WriteSettings(IHTMLDocument2* document);

    Place m_place;
};
