#pragma once
// What the spell checker module's tests share: the application with the program's English
// language lines answered by a stand-in main window, the modules registered, a local
// live-update list naming the test's languages, an update site that answers nothing, and
// an English dictionary built by the module itself from a small word list.
#include "foundation/BstrConversion.h"
#include "platform/WindowHandle.h"

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace SpellTest {
// Once per program, after the application and the main key exist: everything above. The
// English dictionary knows the words of EnglishWords().
void Prepare();
const char* EnglishWords();

// One language of the live-update list. An empty value leaves the key out.
struct ListedFile {
    QString prefix;
    QString name;
    int size = 0;
    bool isMain = true;
    QString path = u"\\COM_modules\\Dictionaries\\"_qs;
    QString beta = u"0"_qs;
    QString version = u"3"_qs;
    QString server;
    QString zip = u"0"_qs;
    QString descriptionEnglish;
    QString extraKeys;
};
// Writes "Live_update.dat2" of the data folder with these files (and NO_OF_FILES =
// count, their number by default).
void WriteList(const QList<ListedFile>& files, int count = -1);
void RemoveList();
// The list that Prepare wrote: English, with its main dictionary present.
void WriteEnglishList();

QString DictionaryPath(const QString& prefix, const char* kind);
QString DataPath(const QString& name);
bool WriteTextFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// The language of the options file, and whether the file exists.
QString OptionsLanguage();
// Writes the options file with the language and the default ignore rules.
void WriteOptions(const QString& language);

// A plain-text editor of this process that answers for a window handle, as the composer's
// body does.
class Editor {
public:
    explicit Editor(const QString& text);
    ~Editor();
    HWND Handle() const { return m_window->Handle(); }
    QPlainTextEdit& Edit() { return *m_edit; }
    QString Text() const { return m_edit->toPlainText(); }

private:
    std::unique_ptr<QPlainTextEdit> m_edit;
    std::unique_ptr<WindowHandle> m_window;
};

// The words of a dictionary file, one per line, or an empty text when it does not load.
std::string DictionaryWords(const QString& path);
} // namespace SpellTest
