/*
 * Exercises the module at TESSELIN_MODULE through its COM interface: registration, buffer and file
 * compression, the balloon queue and the opening of addresses. The cases of the Tesselin fixture
 * need the class to be registered, which SetUpTestSuite does before them. The registration cases
 * work on the same registry, so the one that unregisters the module registers it again at its end.
 * Compressed data is checked with zlib or ZipCodec as well as by a round trip, so that an error
 * shared by both directions of the module would still show.
 */
#include "foundation/BalloonQueue.h"
#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "modules/common/ICommonFun.h"
#include "modules/common/ZipCodec.h"
#include "platform/ComRuntime.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/TestHome.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <random>

namespace {
const QString kModule = QStringLiteral(TESSELIN_MODULE);

// Gives the key path under HKEY_CLASSES_ROOT with the class id in its braced text form. The
// caller's `below` has to bring its own leading backslash, as in "\\ProgID".
std::u16string ClassKey(const char16_t* below = u"")
{
    // A braced GUID has 38 characters, 36 and the two braces; the 39th holds the terminating null.
    WCHAR id[39];
    StringFromGUID2(CLSID_CommonFun, id, 39);
    return u"CLSID\\" + std::u16string(id) + below;
}

// A key that cannot be opened reads as "<missing>", which keeps an absent key apart from a present
// one with no text, such as Programmable.
QString ReadClassesText(const std::u16string& key, LPCWSTR name)
{
    CRegistryKey reg;
    if (!reg.Open(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ))
        return QStringLiteral("<missing>");
    return reg.GetString(name);
}

// The module registered once for the program; each case creates its own object.
class Tesselin : public ModuleObjectTest<ICommonFun, CLSID_CommonFun> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterComModule(TRUE, kModule)); }


    // Compresses through the module and gives the bytes and the reported length.
    HRESULT Compress(const std::string& input, int level, std::string& output, LONG& length)
    {
        // The call replaces the string behind this pointer, so `data` is input and output at once
        // and the single SysFreeString below covers both outcomes.
        BSTR data = StdStringToBstr(input);
        // No valid length is -1, so a length that the call did not set shows up when the caller
        // compares it with the byte count.
        length = -1;
        const HRESULT hr = m_object->ZipBufferCompress(&data, &length, COMPRESSION_TYPE(level));
        // `output` changes only on success. After a failure the input string must be gone and the
        // pointer null, which also makes the SysFreeString below do nothing.
        if (SUCCEEDED(hr))
            BstrToStdString(output, data);
        else
            EXPECT_EQ(data, nullptr);
        SysFreeString(data);
        return hr;
    }
    // Works like Compress, with the same in-out string and the same check for null after a
    // failure; `length` is the size of the inflated data.
    HRESULT Decompress(const std::string& input, std::string& output, LONG& length)
    {
        BSTR data = StdStringToBstr(input);
        length = -1;
        const HRESULT hr = m_object->ZipBufferDecompress(&data, &length);
        if (SUCCEEDED(hr))
            BstrToStdString(output, data);
        else
            EXPECT_EQ(data, nullptr);
        SysFreeString(data);
        return hr;
    }

};

// The fixed seed gives the same bytes in each run, so a failure can be repeated. Data of this kind
// hardly shrinks, which tests output about as long as the input.
std::string RandomBytes(size_t size)
{
    std::mt19937 engine(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(engine() & 0xFF);
    return bytes;
}

// Gives repeat times 256 bytes, so 1000 makes 256,000. The zero byte in each round shows whether
// the data is carried by its length and not cut at a terminator.
std::string AllByteValues(int repeat)
{
    std::string bytes;
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(char(b));
    return bytes;
}

std::string ZlibCompress(const std::string& input)
{
    // compressBound gives the largest size the stream can need, so compress2 cannot run out of
    // room.
    std::string output(compressBound(uLong(input.size())), '\0');
    // Goes in as the room available and comes back as the bytes written; the resize below cuts the
    // unused rest off.
    uLongf length = uLongf(output.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(output.data()), &length,
                        reinterpret_cast<const Bytef*>(input.data()), uLong(input.size()), 6),
              Z_OK);
    output.resize(length);
    return output;
}

// Allocates a new string that belongs to the caller or to the call it is passed to. The length is
// counted in UTF-16 units, as QString::size gives it.
BSTR PathBstr(const QString& path)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(path.utf16()), UINT(path.size()));
}

// A file that cannot be opened reads as "<missing>", so it is not mistaken for an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the case that called it. The helper returns void
// because the ASSERT macros require that.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(TesselinRegistration, WritesTheClassKeysAndRemovesThem)
{
    // This case has no fixture, so it registers the module itself and does not depend on which
    // suite ran before.
    ASSERT_TRUE(RegisterComModule(TRUE, kModule));
    EXPECT_EQ(ReadClassesText(ClassKey(), u""), u"CommonFun Class"_qs);
    EXPECT_EQ(ReadClassesText(ClassKey(u"\\InprocServer32"), u""), kModule);
    EXPECT_EQ(ReadClassesText(ClassKey(u"\\InprocServer32"), u"ThreadingModel"), u"Apartment"_qs);
    EXPECT_EQ(ReadClassesText(ClassKey(u"\\ProgID"), u""), u"Tesselin.CommonFun.1"_qs);
    EXPECT_EQ(ReadClassesText(ClassKey(u"\\Programmable"), u""), QString());
    EXPECT_EQ(ReadClassesText(ClassKey(u"\\TypeLib"), u""), u"{D8A7DF74-07CA-4E5C-B373-2319B242FE70}"_qs);
    EXPECT_EQ(ReadClassesText(u"Tesselin.CommonFun\\CurVer", u""), u"Tesselin.CommonFun.1"_qs);
    EXPECT_EQ(ReadClassesText(u"TypeLib\\{D8A7DF74-07CA-4E5C-B373-2319B242FE70}\\1.0", u""),
              u"Tesselin 1.0 Type Library"_qs);

    CoInitialize(nullptr);
    ICommonFun* fun = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, IID_ICommonFun,
                               reinterpret_cast<void**>(&fun)),
              S_OK);
    LONG version = 0;
    EXPECT_EQ(fun->get_Version(&version), S_OK);
    EXPECT_EQ(version, 4);
    EXPECT_EQ(fun->get_Version(nullptr), E_INVALIDARG);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(fun->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // QueryInterface handed out a reference of its own, which has to be released apart from the
    // one in `fun`.
    unknown->Release();
    void* other = nullptr;
    EXPECT_EQ(fun->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    fun->Release();

    ASSERT_TRUE(RegisterComModule(FALSE, kModule));
    EXPECT_EQ(ReadClassesText(ClassKey(), u""), u"<missing>"_qs);
    EXPECT_EQ(ReadClassesText(u"Tesselin.CommonFun.1", u""), u"<missing>"_qs);
    EXPECT_EQ(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, IID_ICommonFun,
                               reinterpret_cast<void**>(&fun)),
              REGDB_E_CLASSNOTREG);
    // `fun` still held the pointer released above, so null here proves that the failed call
    // cleared it.
    EXPECT_EQ(fun, nullptr);
    CoUninitialize();
    // Puts the registration back, because the fixture's cases may run later in the same program
    // and create their objects from it.
    ASSERT_TRUE(RegisterComModule(TRUE, kModule));
}

TEST(TesselinRegistration, BrokenRegistrationsGiveTheirResults)
{
    // Three files that must not register: one that exists but is no shared library, one that does
    // not exist, and NOT_A_MODULE.
    const QString notElf = QString::fromStdString(TestHome::Root()) + u"/NotElf.dll"_qs;
    WriteFile(notElf, "MZ this is no shared library");
    const QString missing = QString::fromStdString(TestHome::Root()) + u"/Missing.dll"_qs;
    EXPECT_FALSE(RegisterComModule(TRUE, notElf));
    EXPECT_FALSE(RegisterComModule(TRUE, missing));
    EXPECT_FALSE(RegisterComModule(TRUE, QStringLiteral(NOT_A_MODULE)));

    // The module does not serve this class id, so registering the module would not write its key;
    // the loop below writes it by hand.
    constexpr CLSID kStray = MakeGuid("0F0F0F0F-1111-2222-3333-444455556666");
    WCHAR id[39];
    StringFromGUID2(kStray, id, 39);
    const std::u16string key = u"CLSID\\" + std::u16string(id) + u"\\InprocServer32";
    // The result tells how far the creation came. A file that is absent or no library gives
    // CO_E_DLLNOTFOUND, NOT_A_MODULE gives CO_E_ERRORINDLL, and the real module is reached but
    // does not know the class id.
    const struct {
        QString file;
        HRESULT expected;
    } cases[] = {
        {missing, CO_E_DLLNOTFOUND},
        {notElf, CO_E_DLLNOTFOUND},
        {QStringLiteral(NOT_A_MODULE), CO_E_ERRORINDLL},
        {kModule, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, key.c_str()));
        CRegistryKey reg;
        ASSERT_TRUE(reg.Open(HKEY_CLASSES_ROOT, key.c_str(), KEY_WRITE));
        // The key's default value names the server file, so each pass points the same class id at
        // another file.
        ASSERT_TRUE(reg.WriteString(u"", Wide(c.file)));
        reg.Close();
        IUnknown* object = nullptr;
        EXPECT_EQ(CoCreateInstance(kStray, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  c.expected)
            << c.file.toStdString();
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(Tesselin, BuffersRoundTripAtEachLevel)
{
    // The inputs cover the extremes: nothing, a single byte above 0x7F, 256,000 bytes with each
    // value, 1 MiB that hardly compresses and 1 MiB that nearly vanishes.
    const std::string inputs[] = {std::string(), std::string(1, '\x9d'), AllByteValues(1000), RandomBytes(1 << 20),
                                  std::string(1 << 20, '\0')};
    for (int level : {ZipNoCompression, ZipBestSpeed, ZipBestCompression}) {
        for (const std::string& input : inputs) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << input.size() << " bytes");
            std::string compressed;
            LONG length = 0;
            ASSERT_EQ(Compress(input, level, compressed, length), S_OK);
            EXPECT_EQ(size_t(length), compressed.size());

            // The plain zlib stream: the library itself inflates it.
            std::string inflated(input.size() + 1, '\0');
            // The buffer has one byte more than the input. It is therefore not empty for the empty
            // input, and a result one byte too long would still fit and show in the length, not as
            // a buffer error.
            uLongf inflatedLength = uLongf(inflated.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                                 reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size())),
                      Z_OK);
            EXPECT_EQ(inflatedLength, input.size());

            std::string back;
            ASSERT_EQ(Decompress(compressed, back, length), S_OK);
            EXPECT_EQ(size_t(length), input.size());
            EXPECT_TRUE(back == input);
        }
    }
    // A stream made by the library, inflating to far more than three times its size.
    const std::string zeros(3 << 20, '\0');
    std::string back;
    LONG length = 0;
    // 3 << 20 is 3,145,728 zero bytes, which deflate brings down to a few thousand, so an output
    // buffer sized by a small multiple of the input has to grow many times.
    ASSERT_EQ(Decompress(ZlibCompress(zeros), back, length), S_OK);
    EXPECT_EQ(size_t(length), zeros.size());
    EXPECT_TRUE(back == zeros);
}

TEST_F(Tesselin, BadBufferArgumentsAndStreamsFailCleanly)
{
    std::string out;
    LONG length = 0;
    // zlib levels end at 9, so 10 is the first one above the range.
    EXPECT_EQ(Compress("data", 10, out, length), E_INVALIDARG);
    EXPECT_EQ(m_object->ZipBufferCompress(nullptr, &length, ZipBestSpeed), E_INVALIDARG);
    BSTR data = nullptr;
    EXPECT_EQ(m_object->ZipBufferDecompress(&data, nullptr), E_INVALIDARG);

    // 400 rounds of 256 values make 102,400 bytes of input, and the repetition makes the stream
    // much shorter than that.
    const std::string stream = ZlibCompress(AllByteValues(400));
    // The cut by one byte leaves the compressed data whole and damages only the trailer, so it
    // fails only if the end of the stream is checked. The replacement at bytes 10 to 13 lies
    // behind the two-byte zlib header, so the header still passes and the fault must be found in
    // the data.
    const std::string broken[] = {
        std::string(),
        stream.substr(0, stream.size() / 2), // truncated
        stream.substr(0, stream.size() - 1), // only the checksum cut short
        "not a zlib stream at all",
        std::string(stream).replace(10, 4, "\xff\xff\xff\xff"),
    };
    // The helper also expects a null string after each of these failures.
    for (const std::string& input : broken)
        EXPECT_EQ(Decompress(input, out, length), E_FAIL) << input.size() << " bytes";
}

TEST(ZipCodecLimits, StreamsBeyondTheCeilingAreRefused)
{
    // The limit is inclusive: the stream inflates to 1,048,576 bytes, which a ceiling of 1,048,575
    // refuses and one of 1,048,576 accepts.
    const std::string stream = ZlibCompress(std::string(1 << 20, 'a'));
    std::string out = "kept";
    EXPECT_EQ(ZipCodec::Decompress(stream, out, (1 << 20) - 1), E_FAIL);
    // A refused stream must leave the caller's string alone, with no partly inflated data in it.
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(ZipCodec::Decompress(stream, out, 1 << 20), S_OK);
    EXPECT_EQ(out.size(), size_t(1) << 20);
}

TEST_F(Tesselin, FilesCompressAndDecompressInPlace)
{
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/files"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray content = QByteArray::fromStdString(AllByteValues(300));
    const QString plain = folder + u"/plain.txt"_qs;
    WriteFile(plain, content);

    for (int level : {ZipNoCompression, ZipBestSpeed, ZipBestCompression}) {
        const QString packed = folder + u"/packed.dat3"_qs;
        ASSERT_EQ(m_object->ZipFileCompress(PathBstr(plain), PathBstr(packed), COMPRESSION_TYPE(level)), S_OK);
        // Inflating the file with ZipCodec shows that it holds the bare stream, with no header of
        // the module's own around it.
        const QByteArray stream = ReadFile(packed);
        std::string inflated;
        ASSERT_EQ(ZipCodec::Decompress(stream.toStdString(), inflated), S_OK);
        EXPECT_EQ(QByteArray::fromStdString(inflated), content);

        // In place, with backslashes as the other program writes them.
        QString windowsStyle = packed;
        windowsStyle.replace(u'/', u'\\');
        // Both arguments name one file, so the input has to be read completely before the output
        // replaces it. The next pass then compresses over the plain content left here.
        ASSERT_EQ(m_object->ZipFileDecompress(PathBstr(windowsStyle), PathBstr(packed)), S_OK);
        EXPECT_EQ(ReadFile(packed), content);
    }

    // A failing compression or a damaged input leaves the output file as it was.
    const QString existing = folder + u"/existing"_qs;
    WriteFile(existing, "old content");
    // The same level 10 gives E_INVALIDARG from the buffer call but E_FAIL from the file call.
    EXPECT_EQ(m_object->ZipFileCompress(PathBstr(plain), PathBstr(existing), COMPRESSION_TYPE(10)), E_FAIL);
    // The plain file starts with the bytes 0, 1, 2 and so has no valid zlib header.
    EXPECT_EQ(m_object->ZipFileDecompress(PathBstr(plain), PathBstr(existing)), E_FAIL);
    EXPECT_EQ(m_object->ZipFileDecompress(PathBstr(folder + u"/none"_qs), PathBstr(existing)), E_FAIL);
    EXPECT_EQ(ReadFile(existing), QByteArray("old content"));
    // An output that cannot be written keeps the input whole.
    EXPECT_EQ(m_object->ZipFileCompress(PathBstr(plain), PathBstr(folder + u"/no/such/dir/out"_qs), ZipBestSpeed),
              E_FAIL);
    EXPECT_EQ(ReadFile(plain), content);

    BSTR name = PathBstr(plain);
    EXPECT_EQ(m_object->ZipFileCompress(name, nullptr, ZipBestSpeed), E_INVALIDARG);
    SysFreeString(name); // not taken over when the call refuses its arguments
}
TEST_F(Tesselin, BalloonsGoToTheHostsQueue)
{
    // Drops balloons left by earlier cases, so that the one taken below is the one launched here.
    ClearBalloonQueue();
    EXPECT_EQ(m_object->LaunchBalloon2(SysAllocString(u"New mail"), SysAllocString(u"3 messages"), 120, 40, 32516,
                                    0x1C00, 0, SysAllocString(u"https://example.org/"), 9000),
              S_OK);
    const std::unique_ptr<CBalloonThreadInfo> balloon = TakeQueuedBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title, u"New mail"_qs);
    EXPECT_EQ(balloon->content, u"3 messages"_qs);
    EXPECT_EQ(balloon->url, u"https://example.org/"_qs);
    EXPECT_EQ(balloon->x, 120);
    EXPECT_EQ(balloon->y, 40);
    EXPECT_EQ(balloon->icon, 32516);
    EXPECT_EQ(balloon->options, 0x1C00u);
    EXPECT_EQ(balloon->parent, 0u);
    EXPECT_EQ(balloon->timeoutMs, 9000);
    // `kind` is not among the arguments above; a balloon launched through this method carries 0.
    EXPECT_EQ(balloon->kind, 0);
    // An empty queue gives null, so the call has queued exactly one balloon.
    EXPECT_EQ(TakeQueuedBalloon(), nullptr);
}

TEST_F(Tesselin, AddressesOpenWithTheRegisteredBrowser)
{
    // A browser that records its arguments, registered as the handler of http addresses.
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/browser"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString record = folder + u"/record"_qs;
    QFile browser(folder + u"/browser"_qs);
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    // The script writes each argument on a line of its own, so the record shows how the command
    // line was split.
    browser.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n").arg(record).toUtf8());
    // The file must be closed before it is run: the script has to be on disk in full, and Linux
    // refuses to execute a file still open for writing.
    browser.close();
    browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    // The program and the %1 placeholder are both quoted, as registered commands usually are, so
    // the address has to arrive as one argument after -new.
    ASSERT_TRUE(WriteRegString(u"", u'"' + browser.fileName() + u"\" -new \"%1\""_qs, u"http\\shell\\open\\command",
                               HKEY_CLASSES_ROOT));

    // Addresses from mail that are not web, ftp or mail addresses are not opened.
    EXPECT_EQ(m_object->OpenURL(SysAllocString(u"file:///etc/passwd"), 0, 1), E_FAIL);
    // The space, the quotes and the semicolon would split or end the address if it were pasted
    // into a shell command unquoted.
    EXPECT_EQ(m_object->OpenURL(SysAllocString(u"https://example.org/a b?q=\"x\";ls"), 0, 1), S_OK);
    EXPECT_EQ(m_object->OpenURL(nullptr, 0, 1), E_INVALIDARG);
    QStringList lines;
    // The browser is a process of its own and may write after OpenURL has returned, so the record
    // is polled up to 100 times at 50 ms, about 5 seconds, until both lines are there.
    for (int i = 0; i < 100 && lines.size() < 2; ++i) {
        QThread::msleep(50);
        QFile file(record);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Exactly these two lines also show that the refused file address did not start the browser
    // before.
    EXPECT_EQ(lines, (QStringList{u"-new"_qs, u"https://example.org/a b?q=\"x\";ls"_qs}));
}
} // namespace
