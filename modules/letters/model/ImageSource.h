#pragma once
// Picture sources of a template: which are remote, how a local one becomes a file path, and
// the file name a source ends in.
#include <QString>

#include <string>

// One pass over 8-bit URL text: '+' is a blank, "%xx" one byte (a missing second digit
// counts as the first alone, a lone '%' at the end adds nothing, a decoded zero byte is
// dropped), everything else as it is.
std::string UrlUnescape(const std::string& text);
// A source as a local path: a "file://" address loses its scheme and is unescaped (UTF-8,
// as Linux file names are); '\' from templates made elsewhere becomes '/'.
void ImageUrlToPath(QString& source);
// Remote sources are neither stored in a template file nor rewritten: any "scheme://"
// address other than file:, and the blocked-content marker the mail view puts in place of
// remote addresses.
bool IsRemoteImageSource(const QString& source);
// The text after the last '/' or '\' (the whole text when it has neither).
QString FileNameOfSource(const QString& source);
