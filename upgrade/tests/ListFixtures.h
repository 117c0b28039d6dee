#pragma once
// Small list files for the live-update tests: INI text with CR LF line ends, written into
// the test's own folders, and the main-key values the engine reads its folders from.
#include <QString>

#include <string>

namespace ListFixtures {
// A full list as published: the banner, [COMMON] with NO_OF_FILES and the given sections,
// [END] and the end marker. sections is INI text with "\n" line ends.
std::string FullList(int count, const std::string& sections);
// INI text with "\n" line ends, written with CR LF.
void WriteIni(const QString& path, const std::string& text);
std::string ReadFile(const QString& path);
void WriteFile(const QString& path, const std::string& bytes);
// A fresh install folder below the test's HOME, set as the main-key value "PATH".
QString MakeInstallFolder();
// The main-key value "szLanguagePath" for a language file of this name.
void UseLanguageFile(const QString& fileName);
} // namespace ListFixtures
