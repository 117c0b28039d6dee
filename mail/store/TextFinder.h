#pragma once
// Finds a text in long body texts. Ignoring case, it scans for the needle's rarest
// character in each of its few case forms (a vector scan of the text) and compares the
// whole needle only where one of them stands, instead of folding every character of the
// text; a needle without such a character falls back to QStringMatcher.
#include <QList>
#include <QString>
#include <QStringMatcher>
#include <QStringView>

class TextFinder {
public:
    TextFinder(const QString& needle, Qt::CaseSensitivity cs);

    // Whether the needle occurs in the text (an empty needle occurs everywhere).
    bool FoundIn(QStringView text) const;

private:
    QString m_needle;
    QStringMatcher m_matcher;
    // Position in the needle of the character scanned for, -1 for the matcher alone.
    qsizetype m_anchor = -1;
    // Every code unit that equals that character when case is ignored.
    QList<QChar> m_anchorForms;
};
