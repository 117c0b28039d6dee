#pragma once
// The user's mail signatures: named texts, each plain text, HTML or a file read when the
// signature is used. They are kept in the main key as "_Setup_email_signature_<i>" (the
// name) and "_Setup_email_signature_<i>_content" for i = 0 to 99.
#include "platform/WinTypes.h"

#include <QString>

#include <memory>
#include <vector>

class EmailSignature {
public:
    static constexpr int KIND_FILE = 0;
    static constexpr int KIND_HTML = 1;
    static constexpr int KIND_PLAIN = 2;
    static constexpr int MAX_SIGNATURES = 100;

    QString name;
    // The file path for a file signature, the HTML or the plain text otherwise.
    QString content;
    int kind = KIND_PLAIN;

    // The stored kind for HTML and plain text; for a file, 1 when its lower-cased text
    // holds "<html>", "<br>", "<p>" or "</body>", else 2 (the file is read every time).
    int GetKind() const;
    // With bodyOnly, an HTML signature gives the text between the end of its first "<BODY"
    // tag and the next "</BODY" (in any case), or the whole content without them. A
    // file signature gives the whole file: UTF-16 when it holds a zero byte, else text in
    // the system code page; a file that will not open is reported in a box and gives "".
    QString GetText(BOOL bodyOnly) const;
    // TRUE when the text is in the rich-text format (which is not inserted into messages):
    // it begins with "{\rtf", after any byte-order mark and blank space.
    static BOOL IsRtf(const QString& text);
};

using EmailSignatureList = std::vector<std::unique_ptr<EmailSignature>>;

// Appends one signature per stored index with a non-empty name, in index order: a content
// that begins with "@FILE:" is a file signature of the rest, "@HTML:" an HTML signature of
// the rest, anything else plain text.
void LoadEmailSignatures(EmailSignatureList& signatures);
// Writes the signatures at indexes 0, 1, 2... in list order after removing every stored
// one. FALSE, writing nothing, for more than MAX_SIGNATURES (they could not all be loaded
// again) or when the key cannot be opened; FALSE too when a value could not be written.
BOOL SaveEmailSignatures(const EmailSignatureList& signatures);
