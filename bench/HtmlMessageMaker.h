#pragma once
// A mail-like HTML message of about the given size: tables, paragraphs with formatting,
// Polish text, links and images, as newsletters and long threads are.
#include <QString>

inline QString MakeHtmlMessage(qsizetype bytes)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bench</title>"
                                  "<style>p { margin: 0 }</style></head><body bgcolor=\"#ffffff\">");
    int block = 0;
    while (html.toUtf8().size() < bytes) {
        QString chunk;
        for (int i = 0; i < 50; ++i, ++block)
            chunk += QStringLiteral("<table width=\"600\"><tr><td class=\"c%1\"><p>Zażółć <b>gęślą</b> jaźń, "
                                    "<i>paragraph %1</i> with <a href=\"https://example.com/%1?a=1&amp;b=2\">a link</a>"
                                    " &amp; an entity&nbsp;here.</p><img src=\"cid:part%1@example\" alt=\"p\">"
                                    "<ul><li>one<li>two</ul></td><td><div><span style=\"color:red\">%1</span></div>"
                                    "</td></tr></table>\n")
                         .arg(block);
        html += chunk;
    }
    return html + QStringLiteral("</body></html>");
}
