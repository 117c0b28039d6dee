// Template files: the byte layout, every block read back, old block versions, the pictures
// (stored once, remote ones left alone, names only in source values), and damaged or
// hostile files from elsewhere.
#include "TemplateFixture.h"

#include "modules/letters/model/LetterTemplateFile.h"
#include "modules/letters/model/TemplateHtml.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

using namespace TemplateFixture;
using Place = SectionTemplate::Place;

namespace {

// Takes int values because a list of char would reject constants such as 0xFF as narrowing; each
// is cut to one byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

QByteArray Utf16(const QString& text)
{
    // Copies the code units in the host's byte order, which matches the low-byte-first numbers
    // expected in these tests. The length is in bytes, two per unit, without the terminating zero.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray SaveToBytes(const QList<TemplatePart*>& parts, const QString& folder)
{
    const QString path = folder + u"saved.cvl"_qs;
    QString error;
    // A failed write is recorded with its error text but does not stop here, as a fatal assertion
    // cannot be used in a function that returns a value. The caller then compares whatever the
    // file holds.
    EXPECT_TRUE(LetterTemplateFile::Write(path, parts, folder, error)) << error.toStdString();
    return ReadAll(path);
}

// A template read from bytes into fresh parts and a fresh preview; false with the error.
struct Opened {
    // Tests that need settings in place before the read build this directly and call Read
    // themselves; the others go through OpenBytes.
    explicit Opened(const QString& folder)
        : letter(folder)
        , preview(Parse(LetterTemplate::kPreviewHtml))
    {
    }
    LetterTemplate letter;
    HtmlPtr<IHTMLDocument2> preview;
    QString error;
    bool ok = false;
};

std::unique_ptr<Opened> OpenBytes(const QByteArray& bytes, const QString& folder)
{
    auto opened = std::make_unique<Opened>(folder);
    // The template file lies in the same folder the pictures are extracted into, which is why
    // Extracted has to filter it out.
    const QString path = WriteFile(folder + u"opened.cvl"_qs, bytes);
    opened->ok = LetterTemplateFile::Read(path, opened->preview.Get(), opened->letter.Parts(), folder, opened->error);
    return opened;
}

// Files in a folder other than the template files themselves.
QStringList Extracted(const QString& folder)
{
    // The lookahead drops names ending in .cvl. Sorting by name gives a fixed order, so results
    // can be compared with a plain list.
    return QDir(folder).entryList({u"*"_qs}, QDir::Files, QDir::Name).filter(QRegularExpression(u"^(?!.*\\.cvl$)"_qs));
}

TEST(TemplateFileLayout, UntouchedSectionBlockAndEmptyImageBlockAreGolden)
{
    const QString folder = FreshFolder(u"golden"_qs);
    SectionTemplate section(Place::Top, folder);
    const auto document = Parse(LetterTemplate::kPreviewHtml);
    section.ApplyToDocument(document.Get());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive is flushed and destroyed before the buffer's bytes are compared.
        CArchive archive(&buffer, CArchive::store);
        ImageCollection images(folder);
        section.WriteArchive(archive, images);
        archive.Flush();
    }
    // Three 32-bit numbers come first: block version 2, then two zeros for the unset background.
    // Each text is the marker FF FE FF, a length in characters and its UTF-16 units: 0x11 is 17
    // for the content, 6 for the alignment. That makes 12 + 4 + 34 + 4 + 12 = 66 bytes.
    const QByteArray expected = Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x11}) + Utf16(u"<DIV>&nbsp;</DIV>"_qs)
        + Bytes({0xFF, 0xFE, 0xFF, 0x06}) + Utf16(u"middle"_qs);
    EXPECT_EQ(expected.size(), 66);
    EXPECT_EQ(buffer.data().toHex(), expected.toHex());

    LetterTemplate fresh(folder);
    for (TemplatePart* part : fresh.Parts())
        part->ApplyToDocument(document.Get());
    const QByteArray file = SaveToBytes(fresh.Parts(), folder);
    // The file opens with the number 1 and closes with the image block, here its version 1 and a
    // count of 0. WithImageBlock relies on this ending being 8 bytes long.
    EXPECT_EQ(file.left(4).toHex(), Bytes({1, 0, 0, 0}).toHex());
    EXPECT_EQ(file.right(8).toHex(), Bytes({1, 0, 0, 0, 0, 0, 0, 0}).toHex());
    // The empty text is the marker and a zero length.
    EXPECT_TRUE(file.contains(Bytes({0xFF, 0xFE, 0xFF, 0x00})));
}

TEST(TemplateFileLayout, EveryBlockReadsBackWithItsPictures)
{
    const QString pictures = FreshFolder(u"roundtrip-pictures"_qs);
    const QString folder = FreshFolder(u"roundtrip"_qs);
    LetterTemplate letter(folder);
    FillTemplate(letter, pictures);
    const QByteArray file = SaveToBytes(letter.Parts(), folder);

    const QString readFolder = FreshFolder(u"roundtrip-read"_qs);
    const auto opened = OpenBytes(file, readFolder);
    ASSERT_TRUE(opened->ok) << opened->error.toStdString();
    LetterTemplate& read = opened->letter;

    // Background first, then the own body's picture, then the sections' shared logo.
    EXPECT_EQ(Extracted(readFolder), (QStringList{u"CvTmpl_Image1.jpg"_qs, u"CvTmpl_Image2.png"_qs, u"CvTmpl_Image3.gif"_qs}));
    // FillTemplate makes the background seven times the default size, 7 * 300 = 2100 bytes.
    // Comparing contents as well as names catches pictures stored under each other's name.
    EXPECT_EQ(ReadAll(readFolder + u"CvTmpl_Image1.jpg"_qs), PictureBytes(2, 2100));
    EXPECT_EQ(ReadAll(readFolder + u"CvTmpl_Image3.gif"_qs), PictureBytes(1));
    EXPECT_EQ(read.Body().m_backgroundPicture, readFolder + u"CvTmpl_Image1.jpg"_qs);

    // Holds only if the snapshots are taken after loading, since the loaded settings differ from a
    // fresh template's.
    for (TemplatePart* part : read.Parts())
        EXPECT_FALSE(part->IsModified());

    // Everything else as it was written; pictures now show the extracted files.
    BodyTemplate& body = read.Body();
    // The picture paths must differ after extraction. Once checked, they are overwritten with the
    // original values so that the remaining settings can be compared in one state string.
    body.m_backgroundPicture = letter.Body().m_backgroundPicture;
    EXPECT_EQ(body.m_ownBody, u"<p>Szanowni Pa\u0144stwo,</p><p><img src=\""_qs + readFolder + u"CvTmpl_Image2.png\"></p>"_qs);
    body.m_ownBody = letter.Body().m_ownBody;
    EXPECT_EQ(body.GetStateString(), letter.Body().GetStateString());
    for (Place place : {Place::Top, Place::Left}) {
        EXPECT_TRUE(read.Section(place).m_content.contains(u"src=\""_qs + readFolder + u"CvTmpl_Image3.gif\""_qs))
            << read.Section(place).m_content.toStdString();
    }
    // These two sections hold no pictures, so their state strings must match without adjustment.
    for (Place place : {Place::Bottom, Place::Right})
        EXPECT_EQ(read.Section(place).GetStateString(), letter.Section(place).GetStateString());
    EXPECT_EQ(read.Common().GetStateString(), letter.Common().GetStateString());

    // The preview shows the loaded template.
    QString title;
    GetDocTitle(opened->preview.Get(), title);
    EXPECT_EQ(title, letter.Common().m_subject);
    HtmlPtr<IHTMLElement> right;
    FindElementById(opened->preview.Get(), u"td"_qs, u"RightMargin"_qs, right);
    EXPECT_TRUE(right);
}

TEST(TemplateFilePictures, SharedPictureOnceRemoteUntouchedNamesOnlyInSources)
{
    const QString folder = FreshFolder(u"pictures"_qs);
    // The name a.gif is also the tail of banana.gif, and both appear in the visible text:
    // replacing by text search would damage the longer name or the paragraph.
    WriteFile(folder + u"a.gif"_qs, PictureBytes(4));
    WriteFile(folder + u"banana.gif"_qs, PictureBytes(5));
    LetterTemplate letter(folder);
    const QString top = u"<p>a.gif and banana.gif</p><img src=\""_qs + folder + u"banana.gif\"><img src=\""_qs + folder
        + u"a.gif\"><img src=\"https://example.org/x.png\"><img src=\"HTTP://example.org/y.png\">"_qs;
    SetSectionContent(letter.Section(Place::Top), top);
    // The upper-case path must be recognised as the a.gif already registered by the top section,
    // without a third record.
    SetSectionContent(letter.Section(Place::Bottom), u"<img src=\""_qs + folder.toUpper() + u"A.GIF\">"_qs);
    const QByteArray file = SaveToBytes(letter.Parts(), folder);

    // Two records: banana.gif, then a.gif for both sections; the remote ones stay addresses.
    EXPECT_EQ(file.count(Utf16(u"CvTmpl_Image"_qs)), 2 + 1 + 2);
    // The numbers follow the order of the sources in the text, so banana.gif gets 1 although a.gif
    // is mentioned first in the paragraph. The upper-case HTTP address shows that the remote check
    // ignores case.
    const QByteArray expectedTop =
        Utf16(u"<p>a.gif and banana.gif</p><img src=\"CvTmpl_Image1.gif\"><img src=\"CvTmpl_Image2.gif\">"
              "<img src=\"https://example.org/x.png\"><img src=\"HTTP://example.org/y.png\">"_qs);
    EXPECT_TRUE(file.contains(expectedTop));
    EXPECT_TRUE(file.contains(Utf16(u"<img src=\"CvTmpl_Image2.gif\">"_qs)));
    EXPECT_TRUE(file.endsWith(PictureBytes(4)));
    // Steps back over the whole image block: 8 bytes of version and count, then two records of 4
    // bytes length, 4 bytes text prefix, 17 characters of name and 300 bytes of picture. That is 8
    // + 2 * 342 = 692 bytes, and the block must start with version 1 and count 2.
    EXPECT_EQ(file.right(8 + 2 * (4 + 4 + 17 * 2 + 300)).left(8).toHex(), Bytes({1, 0, 0, 0, 2, 0, 0, 0}).toHex());
}

TEST(TemplateFileVersions, OlderBlocksKeepWhatTheyDoNotHold)
{
    const QString folder = FreshFolder(u"versions"_qs);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive archive(&buffer, CArchive::store);
        // The writer puts 1 here; the read below must succeed with 7 as well.
        archive << uint32_t(7);
        // Body, version 1: no visited-link colour.
        archive << uint32_t(1) << uint32_t(0) << QString() << QString();
        // Three pairs of a set flag and a colour. The last is the link colour, 0x010203 * 3 =
        // 0x030609, which the test checks to prove that the pairs are read in step.
        for (int i = 0; i < 3; ++i)
            archive << uint32_t(1) << uint32_t(0x010203 * (i + 1));
        archive << u"Arial"_qs << int32_t(10) << QString() << QString() << uint32_t(0);
        // Sections, version 1: no alignment.
        for (int i = 0; i < 4; ++i)
            archive << uint32_t(1) << uint32_t(0) << uint32_t(0) << u"<p>s</p>"_qs;
        // The left margin of -4 and the right one of 900 lie outside the range on purpose.
        archive << uint32_t(1) << int32_t(-4) << int32_t(900) << int32_t(3) << u"S"_qs << uint32_t(0) << u"F"_qs;
        // The image block, with a negative count that must read as no pictures.
        archive << uint32_t(1) << int32_t(-3);
        archive.Flush();
    }
    Opened opened(folder);
    BodyTemplate& body = opened.letter.Body();
    // Set before the read, because the version 1 blocks carry neither a visited colour nor an
    // alignment. A reader that reset the missing fields would lose these values.
    body.m_visitedColorSet = true;
    body.m_visitedColor = 0x445566;
    opened.letter.Section(Place::Left).m_valign = u"bottom"_qs;
    const QString path = WriteFile(folder + u"old.cvl"_qs, buffer.data());
    ASSERT_TRUE(LetterTemplateFile::Read(path, opened.preview.Get(), opened.letter.Parts(), folder, opened.error))
        << opened.error.toStdString();
    EXPECT_TRUE(body.m_visitedColorSet);
    EXPECT_EQ(body.m_visitedColor, 0x445566u);
    EXPECT_EQ(body.m_linkColor, 0x010203u * 3);
    EXPECT_EQ(body.m_fontFace, u"Arial"_qs);
    EXPECT_EQ(opened.letter.Section(Place::Left).m_valign, u"bottom"_qs);
    // Nothing was set for the top section, so it keeps the default of a fresh template.
    EXPECT_EQ(opened.letter.Section(Place::Top).m_valign, u"middle"_qs);
    // Margins from elsewhere are held to their range.
    EXPECT_EQ(opened.letter.Common().m_leftMargin, 0);
    EXPECT_EQ(opened.letter.Common().m_rightMargin, CommonTemplate::kMaxMargin);
}

TEST(TemplateFileVersions, LongTextsUseTheLongerLengthForms)
{
    const QString folder = FreshFolder(u"long"_qs);
    // The lengths sit on the borders of the forms. 254 still fits the single byte; 255 needs the
    // escape FF and a 16-bit length; 70000 exceeds 16 bits, so FF FF follows as a second escape
    // and then 0x00011170, low byte first.
    for (const auto& [length, prefix] : {std::pair{254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
                                        std::pair{255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
                                        std::pair{70000, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})}}) {
        LetterTemplate letter(folder);
        letter.Common().m_friendlyName = QString(length, u'\u0105');
        const QByteArray file = SaveToBytes(letter.Parts(), folder);
        // Three characters after the prefix are enough to place it in the file; the full text is
        // compared after reading back.
        EXPECT_TRUE(file.contains(prefix + Utf16(QString(3, u'\u0105')))) << length;
        const auto opened = OpenBytes(file, folder);
        ASSERT_TRUE(opened->ok);
        EXPECT_EQ(opened->letter.Common().m_friendlyName, letter.Common().m_friendlyName);
    }
}

TEST(TemplateFileDamage, TruncatedAtEveryOffsetFailsCleanlyAndExtractsNothing)
{
    const QString pictures = FreshFolder(u"truncated-pictures"_qs);
    const QString folder = FreshFolder(u"truncated"_qs);
    LetterTemplate letter(folder);
    // Pictures of 4 bytes, and 28 for the background, keep the file short, as the loop below opens
    // it once for each possible length.
    FillTemplate(letter, pictures, 4);
    const QByteArray file = SaveToBytes(letter.Parts(), folder);
    const QString readFolder = FreshFolder(u"truncated-read"_qs);
    // The full length is left out because that file is valid.
    for (qsizetype size = 0; size < file.size(); ++size) {
        const auto opened = OpenBytes(file.left(size), readFolder);
        ASSERT_FALSE(opened->ok) << size;
        // Must hold even when the cut falls inside the last picture and the earlier ones are
        // complete, so no picture may be written before the whole file has been read. The folder
        // is shared by the rounds, so a leftover would also show up later.
        ASSERT_TRUE(Extracted(readFolder).isEmpty()) << size;
    }
}

// A template file made of a real template's blocks and a hand-made image block.
QByteArray WithImageBlock(const std::function<void(CArchive&)>& write)
{
    const QString folder = FreshFolder(u"hostile-base"_qs);
    LetterTemplate letter(folder);
    QByteArray file = SaveToBytes(letter.Parts(), folder);
    // An untouched template has no pictures, so its last 8 bytes are the empty image block. They
    // give way to version 1 and whatever count and records the callback writes.
    file.chop(8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive archive(&buffer, CArchive::store);
        archive << uint32_t(1);
        write(archive);
        archive.Flush();
    }
    return file + buffer.data();
}

void Record(CArchive& archive, const QString& name, const QByteArray& bytes)
{
    // The length comes before the name, and the picture bytes follow raw, with no prefix of their
    // own.
    archive << uint32_t(bytes.size()) << name;
    archive.Write(bytes.constData(), size_t(bytes.size()));
}

TEST(TemplateFileDamage, HostileImageBlocks)
{
    const QString folder = FreshFolder(u"hostile"_qs);
    // A sibling of the working folder, so the first name below would really land here if its path
    // were followed.
    const QString outside = FreshFolder(u"hostile-outside"_qs);
    const QByteArray picture = PictureBytes(9);

    // Names are cut to their last component: nothing lands outside the working folder.
    for (const QString& name : {u"../hostile-outside/evil.gif"_qs, u"..\\..\\evil.gif"_qs, u"/etc/evil.gif"_qs}) {
        const auto opened = OpenBytes(WithImageBlock([&](CArchive& a) {
                                          a << int32_t(1);
                                          Record(a, name, picture);
                                      }),
                                      folder);
        EXPECT_TRUE(opened->ok) << name.toStdString();
        EXPECT_EQ(ReadAll(folder + u"evil.gif"_qs), picture);
        EXPECT_TRUE(QDir(outside).isEmpty());
        // Removed so that the next name has to create the file again, and so that the cases below
        // start with an empty folder.
        QFile::remove(folder + u"evil.gif"_qs);
    }

    struct Case {
        const char* what;
        std::function<void(CArchive&)> write;
        // The expected result of the read; what names the case when a check fails.
        bool ok;
    };
    // A name reduced to its last component must still be a usable file name: "x/." leaves ".",
    // which is refused like "..". The NUL case passes the length 7 explicitly, since otherwise the
    // text would end after "a". A negative count means no pictures and is accepted, whereas a
    // count larger than the records present is an error.
    const Case cases[] = {
        {"dot-dot name", [&](CArchive& a) { a << int32_t(1); Record(a, u".."_qs, picture); }, false},
        {"dot name", [&](CArchive& a) { a << int32_t(1); Record(a, u"x/."_qs, picture); }, false},
        {"empty name", [&](CArchive& a) { a << int32_t(1); Record(a, QString(), picture); }, false},
        {"NUL in name", [&](CArchive& a) { a << int32_t(1); Record(a, QString::fromUtf16(u"a\0b.gif", 7), picture); }, false},
        {"too many records",
         [&](CArchive& a) {
             // The records are complete but empty, so the file stays small and the read can fail
             // on their number rather than on missing data.
             a << int32_t(10000);
             for (int i = 0; i < 10000; ++i)
                 Record(a, QString::asprintf("p%d.gif", i), QByteArray());
         },
         false},
        {"length past the end", [&](CArchive& a) { a << int32_t(1) << uint32_t(0x7FFFFFFF) << u"big.gif"_qs; }, false},
        {"negative length", [&](CArchive& a) { a << int32_t(1) << int32_t(-1) << u"neg.gif"_qs; }, false},
        {"count beyond the records", [&](CArchive& a) { a << int32_t(3); Record(a, u"one.gif"_qs, picture); }, false},
        {"negative count", [&](CArchive& a) { a << int32_t(-5); }, true},
    };
    for (const Case& c : cases) {
        const auto opened = OpenBytes(WithImageBlock(c.write), folder);
        EXPECT_EQ(opened->ok, c.ok) << c.what;
        // Also covers the case with one good record out of three promised: that picture must not
        // be left behind.
        EXPECT_TRUE(Extracted(folder).isEmpty()) << c.what;
        // An error text is present exactly when the read fails.
        EXPECT_EQ(opened->error.isEmpty(), c.ok) << c.what;
    }
}

TEST(TemplateFileDamage, PictureMissingFromTheTextStopsTheSaveAndKeepsTheOldFile)
{
    const QString folder = FreshFolder(u"failed-save"_qs);
    const QString picture = WriteFile(folder + u"p.gif"_qs, PictureBytes(6));
    LetterTemplate letter(folder);
    const QString path = WriteFile(folder + u"kept.cvl"_qs, "old contents");
    // The editor shows a picture that the text to be written no longer holds.
    SetSectionContent(letter.Section(Place::Top), u"<img src=\""_qs + picture + u"\">"_qs);
    // Changes the setting without applying it to the editor, so the picture is still listed by the
    // document while the text has no value to replace.
    letter.Section(Place::Top).m_content = u"<p>no picture</p>"_qs;
    QString error;
    EXPECT_FALSE(LetterTemplateFile::Write(path, letter.Parts(), folder, error));
    // The path appears twice because a source given as a plain path is unchanged by the conversion
    // to a path.
    EXPECT_EQ(error, u"\nImage Template File:\n["_qs + picture + u"]\n["_qs + picture + u"]\n"_qs);
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    // The picture and the old template: a failed save leaves no temporary file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace
