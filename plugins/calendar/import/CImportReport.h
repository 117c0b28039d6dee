#pragma once
// What an import skipped or could only approximate, for the user at its end: files that
// were not read (by name, with the reason) and records or values taken only in part.
#include <QString>
#include <QStringList>

class CImportReport {
public:
    void Skipped(const QString& what, const QString& reason) { m_skipped.append(what + QStringLiteral(": ") + reason); }
    void Approximated(const QString& what) { m_approximated.append(what); }

    bool IsEmpty() const { return m_skipped.isEmpty() && m_approximated.isEmpty(); }
    const QStringList& GetSkipped() const { return m_skipped; }
    const QStringList& GetApproximated() const { return m_approximated; }
    // The report as lines under the given headings; empty when nothing is to be said.
    QString Text(const QString& skippedHeading, const QString& approximatedHeading) const;

private:
    QStringList m_skipped;
    QStringList m_approximated;
};
