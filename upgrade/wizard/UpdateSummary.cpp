/*
 * Turns the list of staged entries into two texts: plain lines for a balloon and an HTML table for
 * the wizard. Both walk the entries in order, number them from 1 and take each body from
 * EntryText, framed by the same language lines. BalloonText stops adding entries once its line
 * budget is used up, while Html lists them all and escapes their names and texts.
 */
#include "upgrade/wizard/UpdateSummary.h"

#include "foundation/LangLine.h"

namespace LiveUpdate::UpdateSummary {
namespace {
constexpr int kEmptyRowsAfterHeader = 6;
constexpr int kEmptyRowsAfterEntry = 4;

QString EntryText(const CUpdateData& entry)
{
    return entry.whatsNew.isEmpty() ? entry.description : entry.whatsNew;
}

QString EmptyRows(int count)
{
    QString rows;
    for (int i = 0; i < count; ++i)
        rows += u"<TR><TD></TD></TR>\r\n"_qs;
    return rows;
}

QString Hex2(int value)
{
    // The padding keeps each colour byte at two digits: 5 gives 05, not 5.
    return QString::number(value, 16).toUpper().rightJustified(2, u'0');
}
} // namespace

int BalloonLineBudget(int screenHeight)
{
    if (screenHeight < 500)
        return 20;
    return screenHeight < 650 ? 30 : 45;
}

QString BalloonText(const CUpdateDataArray& entries, int screenHeight)
{
    const int budget = BalloonLineBudget(screenHeight);
    QString text = LangLine(1450) + u"\n\n"_qs + LangLine(1451) + u"\n\n"_qs;
    for (qsizetype n = 1; n <= entries.size(); ++n) {
        const CUpdateData& entry = entries[n - 1];
        // Counts the breaks already there, not those the entry adds, so the last entry may
        // overshoot: at 29 of 30, three more give 32. Name and text go in with one arg call, so a
        // "%3" inside a name stays as it is.
        if (text.count(u'\n') < budget)
            text += u"%1) %2\n%3\n\n"_qs.arg(n).arg(entry.name, EntryText(entry));
        else
            text += u".."_qs;
    }
    text += u'\n' + LangLine(1452);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QString Html(const CUpdateDataArray& entries, COLORREF background, const QString& site)
{
    // A COLORREF keeps red in its lowest byte and HTML wants red first, so the bytes are written
    // from low to high.
    const QString colour = Hex2(int(background & 0xFF)) + Hex2(int((background >> 8) & 0xFF)) +
        Hex2(int((background >> 16) & 0xFF));
    QString html = u"<HTML>\r\n<HEAD>\r\n<TITLE>Calvoro generated file</TITLE>\r\n"
                   u"<META http-equiv=\"Content-Type\" content=\"text/html; charset="_qs +
        LangLine(1319) + u"\">\r\n</HEAD>\r\n"_qs;
    html += u"<BODY MARGINHEIGHT=2 LEFTMARGIN=3 TOPMARGIN=3 LINK=\"#0000ff\" VLINK=\"#0000ff\" BGCOLOR=\"#"_qs + colour +
        u"\">\r\n"_qs;
    html += u"<CENTER>\r\n<TABLE STYLE=\"font-family: MS Sans Serif\" BORDER=0 CELLSPACING=0 CELLPADDING=4 "
            u"WIDTH=\"100%\">\r\n"_qs;
    html += u"<TR><TD BGCOLOR=\"#dcdcdc\" ALIGN=CENTER><B><FONT SIZE=-1>"_qs + LangLine(1450) +
        u"</FONT></B></TD></TR>\r\n"_qs;
    html += u"<TR><TD BGCOLOR=\"#ededed\"><FONT SIZE=-1>"_qs + LangLine(1451) + u"</FONT></TD></TR>\r\n"_qs;
    html += EmptyRows(kEmptyRowsAfterHeader);
    for (qsizetype n = 1; n <= entries.size(); ++n) {
        const CUpdateData& entry = entries[n - 1];
        html += u"<TR><TD BGCOLOR=\"#DBAB09\" WIDTH=\"100%\" NOWRAP ALIGN=LEFT><B><FONT SIZE=-1>"_qs +
            u"%1) %2"_qs.arg(n).arg(entry.name.toHtmlEscaped()) + u"</FONT></B></TD></TR>\r\n"_qs;
        QString text = EntryText(entry).toHtmlEscaped();
        // Has to follow the escaping, which would otherwise turn the tags into visible text.
        // Folding CRLF first leaves no stray carriage return before a tag.
        text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\n', u"<BR>"_qs);
        html += u"<TR><TD BGCOLOR=\"#EFCE36\"><FONT SIZE=-1>"_qs + text + u"</FONT></TD></TR>\r\n"_qs;
        html += EmptyRows(kEmptyRowsAfterEntry);
    }
    html += u"<TR><TD><BR>"_qs + LangLine(1452) + u"</TD></TR>\r\n</TABLE>\r\n</CENTER>\r\n<BR>\r\n"_qs;
    const QString address = site.toHtmlEscaped();
    html += u"<A HREF=\""_qs + address + u"\" TARGET=\"new_CV_window\"><FONT SIZE=-2>"_qs + address +
        u"</FONT></A>\r\n</BODY>\r\n</HTML>\r\n"_qs;
    return html;
}

} // namespace LiveUpdate::UpdateSummary
