/*
 * Keeps a fixed list of charset choices and converts between a row's index and the charset name
 * after its tab. Both lookups read the same list, so its order gives stored indexes their meaning:
 * a row inserted in the middle would make later ones point at a different charset.
 */
#include "mailui/composer/CharsetTable.h"

const QStringList& CharsetTable::Rows()
{
    static const QStringList rows = {
        u"Arabic Alphabet (ISO)\tiso-8859-6"_qs,
        u"Arabic Alphabet (Windows)\twindows-1256"_qs,
        u"Baltic Alphabet (ISO)\tiso-8859-4"_qs,
        u"Baltic Alphabet (Windows)\twindows-1257"_qs,
        u"Central European (DOS)\tibm852"_qs,
        u"Central European Alphabet (ISO)\tiso-8859-2"_qs,
        u"Central European Alphabet (Windows)\twindows-1250"_qs,
        u"Chinese Simplified (GB2312)\tgb2312"_qs,
        u"Chinese Simplified (HZ)\thz-gb-2312"_qs,
        u"Chinese Traditional (Big5)\tbig5"_qs,
        u"Cyrillic Alphabet (DOS)\tcp866"_qs,
        u"Cyrillic Alphabet (ISO)\tiso-8859-5"_qs,
        u"Cyrillic Alphabet (KOI8-R)\tkoi8-r"_qs,
        u"Cyrillic Alphabet (Windows)\twindows-1251"_qs,
        u"Greek Alphabet (ISO)\tiso-8859-7"_qs,
        u"Greek Alphabet (Windows)\twindows-1253"_qs,
        u"Hebrew Alphabet (Windows)\tiso-8859-8"_qs,
        u"Japanese (EUC)\teuc-jp"_qs,
        u"Japanese (JIS)\tiso-2022-jp"_qs,
        u"Japanese (JIS-Allow 1 byte Kana)\tiso-2022-jp"_qs,
        u"Japanese (JIS-Allow 1 byte Kana)\tcsISO2022JP"_qs,
        u"Japanese (Shift-JIS)\tshift_jis"_qs,
        u"Korean\tks_c_5601-1987"_qs,
        u"Korean (EUC)\teuc-kr"_qs,
        u"Korean (ISO)\tiso-2022-kr"_qs,
        u"Latin 3 Alphabet (ISO)\tiso-8859-3"_qs,
        u"Thai (Windows)\ttis-620"_qs,
        u"Turkish Alphabet\tiso-8859-9"_qs,
        u"Ukrainian Alphabet (KOI8-RU)\tkoi8-ru"_qs,
        u"Universal Alphabet\tunicode"_qs,
        u"Vietnamese Alphabet (Windows)\twindows-1258"_qs,
        u"Western Alphabet\tiso-8859-1"_qs,
    };
    return rows;
}

QString CharsetTable::GetCharsetName(int row)
{
    if (row < 0 || row >= Rows().size())
        return QString();
    // Takes everything after the first tab, so row 0 gives "iso-8859-6".
    return Rows().at(row).section(u'\t', 1);
}

int CharsetTable::FindCharsetRow(const QString& name)
{
    // Both sides are lowered because the table itself holds mixed case, as in "csISO2022JP". Two
    // rows carry "iso-2022-jp", 18 and 19; the search stops at 18, so a row index turned into a
    // name and back may change.
    const QString wanted = name.trimmed().toLower();
    for (int row = 0; row < Rows().size(); ++row)
        if (GetCharsetName(row).toLower() == wanted)
            return row;
    return -1;
}
