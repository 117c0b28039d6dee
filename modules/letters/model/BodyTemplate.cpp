/*
 * Moves the settings for a whole mail between three places: an HTML document, the member fields
 * and a template archive. ReadDocument and ApplyToDocument are the document side, WriteArchive and
 * ReadArchive the file side, and both keep the picture's tiling and position as the words that
 * ParseBodyStyle understands. After an archive has been read, RelinkImages points the background
 * and the text at the extracted pictures. Each colour is a pair of a flag and a value, so that
 * "not set" differs from black.
 */
#include "modules/letters/model/BodyTemplate.h"

#include "modules/letters/model/HtmlColor.h"
#include "modules/letters/model/ImageSource.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

namespace {
constexpr uint32_t kBodyBlockVersion = 2;

// The two switches pick one of four colours: link chooses between the link and the body pair,
// second takes the visited or the text colour of that pair.
void ReadColor(IHTMLDocument2* document, bool link, bool second, bool& set, COLORREF& color)
{
    QString text;
    if (link)
        GetDocLinkColor(document, text, second);
    else
        GetDocBodyColor(document, text, second);
    // Tested before the parse, because ParseHtmlColor takes the leading '#' off the text and would
    // leave a lone "#" empty.
    set = !text.isEmpty();
    ParseHtmlColor(text, color);
}

// An unset colour becomes an empty text whatever its value, the same sign ReadColor takes for "not
// set".
QString ColorText(bool set, COLORREF color)
{
    return set ? FormatHtmlColor(color) : QString();
}

// Background and text colours are written only when they differ from the document's.
void WriteBodyColor(IHTMLDocument2* document, const QString& color, bool textColor)
{
    QString current;
    GetDocBodyColor(document, current, textColor);
    if (current != color)
        SetDocBodyColor(document, color, textColor);
}

// Reads both numbers even when the flag is 0, since the writer stores the value in either case and
// the next field starts after it.
void ReadFlagAndColor(CArchive& archive, bool& set, COLORREF& color)
{
    uint32_t flag = 0;
    uint32_t value = 0;
    archive >> flag >> value;
    set = flag != 0;
    color = value;
}
}

// The order is fixed: ParseBodyStyle sets 0 and 2 as plain numbers, and kCenter serves both lists,
// so "center" must stay at index 1 in each.
const QStringList BodyTemplate::kHorizontalWords = {u"left"_qs, u"center"_qs, u"right"_qs};
const QStringList BodyTemplate::kVerticalWords = {u"top"_qs, u"center"_qs, u"bottom"_qs};

BodyTemplate::BodyTemplate(const QString& workingFolder)
    : TemplatePart(workingFolder)
{
}

// No tiling with "top" and "right" gives "BODY{background-repeat:no-repeat;background-position:top
// right;}". ParseBodyStyle looks for these same words, so the two must change together.
QString BodyTemplate::FormatBodyStyle(bool tile, const QString& vertical, const QString& horizontal)
{
    return QString(u"BODY{background-repeat:%1;background-position:%2 %3;}"_qs)
        .arg(tile ? u"repeat"_qs : u"no-repeat"_qs, vertical, horizontal);
}

QString BodyTemplate::BodyStyleText() const
{
    return FormatBodyStyle(m_tile, kVerticalWords.value(m_vertical), kHorizontalWords.value(m_horizontal));
}

// Searches for keywords instead of parsing the rules. A text without "no-repeat" counts as tiled,
// and one without a position rule leaves the position as it was.
void BodyTemplate::ParseBodyStyle(const QString& css)
{
    const QString lower = css.toLower();
    m_tile = !lower.contains(u"no-repeat"_qs);
    const QString positionWord = u"background-position:"_qs;
    const qsizetype position = lower.indexOf(positionWord);
    if (position < 0)
        return;
    // Both directions start centred and a keyword moves only its own: "top right" ends as vertical
    // 0 and horizontal 2, while "top" alone keeps horizontal at 1.
    m_horizontal = kCenter;
    m_vertical = kCenter;
    const QString after = lower.mid(position + positionWord.size());
    if (after.contains(u"top"_qs))
        m_vertical = 0;
    if (after.contains(u"bottom"_qs))
        m_vertical = 2;
    if (after.contains(u"left"_qs))
        m_horizontal = 0;
    if (after.contains(u"right"_qs))
        m_horizontal = 2;
}

void BodyTemplate::ReadDocument(IHTMLDocument2* document)
{
    QString ignoreBody;
    GetTemplateAttribute(document, u"CvIgnoreBody"_qs, ignoreBody);
    // The attribute has the opposite sense of the field: only "1" turns the own text off, so an
    // empty value counts as having one.
    m_hasOwnBody = ignoreBody != u"1"_qs;

    HtmlPtr<IHTMLElement> text;
    GetMessageTextElement(document, text);
    // The text is taken even when the flag says it is not used. Without a text element the earlier
    // m_ownBody stays.
    if (text) {
        ScopedBstr html;
        text->get_innerHTML(html.Out());
        m_ownBody = html.Text();
    }

    m_backgroundPicture.clear();
    GetDocBackground(document, m_backgroundPicture);
    if (!m_backgroundPicture.isEmpty()) {
        QString css;
        GetStyleSheetText(document, css);
        // A picture without a style sheet keeps the tiling and position set before.
        if (!css.isEmpty())
            ParseBodyStyle(css);
    } else {
        m_tile = false;
    }

    ReadColor(document, false, false, m_backgroundColorSet, m_backgroundColor);
    ReadColor(document, false, true, m_textColorSet, m_textColor);
    ReadColor(document, true, false, m_linkColorSet, m_linkColor);
    ReadColor(document, true, true, m_visitedColorSet, m_visitedColor);

    GetStyleFontFamily(text.Get(), m_fontFace);
    GetStyleFontSizePt(text.Get(), m_fontSize);
}

void BodyTemplate::ApplyToDocument(IHTMLDocument2* document)
{
    if (!document)
        return;
    // Written as the reverse of m_hasOwnBody, to match the test in ReadDocument.
    SetTemplateAttribute(document, u"CvIgnoreBody"_qs, m_hasOwnBody ? u"0"_qs : u"1"_qs);
    const bool hasPicture = !m_backgroundPicture.isEmpty();
    SetDocBackground(document, m_backgroundPicture);
    // Tiling and position mean something only with a picture; without one the style sheet text is
    // emptied.
    SetStyleSheetText(document, hasPicture ? BodyStyleText() : QString());

    WriteBodyColor(document, ColorText(m_backgroundColorSet, m_backgroundColor), false);
    WriteBodyColor(document, ColorText(m_textColorSet, m_textColor), true);
    SetDocLinkColor(document, ColorText(m_linkColorSet, m_linkColor), false);
    SetDocLinkColor(document, ColorText(m_visitedColorSet, m_visitedColor), true);

    HtmlPtr<IHTMLElement> text;
    GetMessageTextElement(document, text);
    SetStyleFontFamily(text.Get(), m_fontFace);
    // -1 stands for no size of its own, so the size in the document is left alone.
    if (m_fontSize != -1)
        SetStyleFontSizePt(text.Get(), m_fontSize);

    // The text goes in last. A view parses and lays out a long text after taking it, and
    // every later call into that view waits for that; written last, the settings above
    // reach the document while it is still small, and the caller's next calls go to other
    // documents while this view lays the text out. Its element is looked up again just
    // before: while the fonts went in, a section's edit may have moved the text into the
    // template table, and the text written into the old place would wipe that table out.
    if (m_hasOwnBody)
        GetMessageTextElement(document, text);
    if (m_hasOwnBody && text) {
        // Reading the text back costs little next to parsing it again.
        ScopedBstr current;
        if (FAILED(text->get_innerHTML(current.Out())) || current.Text() != m_ownBody) {
            ScopedBstr html(m_ownBody);
            text->put_innerHTML(html.Get());
        }
    }
}

// Flag and value of each colour go in separately, so switching a colour on shows up even when its
// value stays 0.
QString BodyTemplate::GetStateString() const
{
    QString state;
    AppendNumber(state, m_tile ? 1 : 0);
    AppendNumber(state, m_vertical);
    AppendNumber(state, m_horizontal);
    for (const auto& [set, color] : {std::pair{m_backgroundColorSet, m_backgroundColor}, std::pair{m_textColorSet, m_textColor},
                                     std::pair{m_linkColorSet, m_linkColor}, std::pair{m_visitedColorSet, m_visitedColor}}) {
        AppendNumber(state, set ? 1 : 0);
        AppendNumber(state, int(color));
    }
    state += m_fontFace;
    AppendNumber(state, m_fontSize);
    state += m_backgroundPicture + m_ownBody;
    AppendNumber(state, m_hasOwnBody ? 1 : 0);
    return state;
}

// The order and the widths of the fields must match ReadArchive exactly, as nothing in the block
// marks where a field begins. A new field needs a higher kBodyBlockVersion and a version test in
// the reader.
void BodyTemplate::WriteArchive(CArchive& archive, ImageCollection& images)
{
    QString pictureName;
    if (!m_backgroundPicture.isEmpty()) {
        // A remote picture keeps its address and no copy is stored. A local one is replaced by its
        // name in the image collection.
        if (IsRemoteImageSource(m_backgroundPicture)) {
            pictureName = m_backgroundPicture;
        } else {
            QString path = m_backgroundPicture;
            ImageUrlToPath(path);
            // The path must be registered first, since GetStoredName finds only registered paths
            // and leaves the name empty otherwise.
            images.AddImage(path);
            images.GetStoredName(path, pictureName);
        }
    }
    QString ownBody;
    if (m_hasOwnBody) {
        ownBody = m_ownBody;
        // Works on the local copy, so m_ownBody keeps its own picture sources whatever is changed
        // for the file.
        StoreImages(GetEditorDocument(), images, ownBody);
    }
    const bool hasPicture = !m_backgroundPicture.isEmpty();
    // Without a picture the position words are stored empty, which ReadArchive turns back into
    // centred.
    archive << kBodyBlockVersion << uint32_t(m_tile ? 1 : 0)
            << (hasPicture ? kVerticalWords.value(m_vertical) : QString())
            << (hasPicture ? kHorizontalWords.value(m_horizontal) : QString());
    for (const auto& [set, color] : {std::pair{m_backgroundColorSet, m_backgroundColor}, std::pair{m_textColorSet, m_textColor},
                                     std::pair{m_linkColorSet, m_linkColor}, std::pair{m_visitedColorSet, m_visitedColor}})
        archive << uint32_t(set ? 1 : 0) << uint32_t(color);
    archive << m_fontFace << int32_t(m_fontSize) << pictureName << ownBody << uint32_t(m_hasOwnBody ? 1 : 0);
}

void BodyTemplate::ReadArchive(CArchive& archive)
{
    uint32_t version = 0;
    uint32_t tile = 0;
    QString vertical;
    QString horizontal;
    archive >> version >> tile >> vertical >> horizontal;
    ReadFlagAndColor(archive, m_backgroundColorSet, m_backgroundColor);
    ReadFlagAndColor(archive, m_textColorSet, m_textColor);
    ReadFlagAndColor(archive, m_linkColorSet, m_linkColor);
    // Version 1 blocks hold no visited-link colour. Reading one there would swallow the first
    // bytes of the font name and shift every later field.
    if (version > 1)
        ReadFlagAndColor(archive, m_visitedColorSet, m_visitedColor);
    QString pictureName;
    int32_t fontSize = -1;
    uint32_t hasOwnBody = 0;
    archive >> m_fontFace >> fontSize >> pictureName >> m_ownBody >> hasOwnBody;
    m_fontSize = fontSize;
    m_hasOwnBody = hasOwnBody != 0;
    m_tile = tile != 0;
    // An empty or remote name is taken as it stands; any other is tied to the working folder
    // below.
    if (pictureName.isEmpty() || IsRemoteImageSource(pictureName)) {
        m_backgroundPicture = pictureName;
    } else {
        // A shared file names its picture; only a file in the working folder is taken.
        const QString fileName = ImageCollection::SafeFileName(pictureName);
        if (fileName.isEmpty())
            throw CArchiveException(CArchiveException::genericException, "bad background picture name in the template file");
        m_backgroundPicture = GetWorkingFolder() + fileName;
    }
    // The stored words become indices by way of a style text: "bottom" and "left" give 2 and 0,
    // and two empty words give the centre for both.
    ParseBodyStyle(FormatBodyStyle(m_tile, vertical, horizontal));
}

// The background is handled first and stays changed even when relinking the editor's pictures
// fails and false is returned. The own text is then left as it was.
bool BodyTemplate::RelinkImages(ImageCollection& images)
{
    QString path;
    // Only a bare stored name is found here. The full path that ReadArchive builds matches none
    // and is kept.
    if (images.FindPathByStoredName(m_backgroundPicture, path))
        m_backgroundPicture = path;
    SetDocBackground(GetDocument(), m_backgroundPicture);
    if (!RelinkImagesIn(GetEditorDocument(), images))
        return false;
    // What the editor now shows becomes the template's own text.
    if (m_hasOwnBody) {
        HtmlPtr<IHTMLElement> text;
        GetMessageTextElement(GetEditorDocument(), text);
        ScopedBstr html;
        if (text && SUCCEEDED(text->get_innerHTML(html.Out())))
            m_ownBody = html.Text();
        // The part's own document gets the same text, so that it and m_ownBody agree with the
        // editor.
        HtmlPtr<IHTMLElement> target;
        GetMessageTextElement(GetDocument(), target);
        if (target) {
            ScopedBstr own(m_ownBody);
            target->put_innerHTML(own.Get());
        }
    }
    return true;
}
