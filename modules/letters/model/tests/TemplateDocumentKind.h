#pragma once
// The template HTML layer works on any document under the document interfaces; its tests
// run once per kind of document: the headless one and the one shown in the editor.
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"

#include <QString>

#include <gtest/gtest.h>

struct TemplateDocumentKind {
    const char* name;
    // The document of the given markup.
    HtmlPtr<IHTMLDocument2> (*parse)(const QString& html);
    // The document's markup as it would be saved.
    QString (*markup)(IHTMLDocument2* document);
};

class TemplateDocument : public testing::TestWithParam<TemplateDocumentKind> {
protected:
    static HtmlPtr<IHTMLDocument2> Parse(const QString& html) { return GetParam().parse(html); }
    static QString Markup(IHTMLDocument2* document) { return GetParam().markup(document); }
    // The document written out and read again, as a message is when it is saved and reopened.
    static HtmlPtr<IHTMLDocument2> Reload(IHTMLDocument2* document) { return Parse(Markup(document)); }
};

inline std::string TemplateDocumentName(const testing::TestParamInfo<TemplateDocumentKind>& info)
{
    return info.param.name;
}
