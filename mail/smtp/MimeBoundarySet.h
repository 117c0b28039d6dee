#pragma once
// The four MIME boundaries of one message (outer, related, alternative inside related,
// alternative inside the outer part). They share a stem drawn at random for each message,
// and the stem occurs in none of the texts that the message carries.
#include <QString>
#include <QStringView>

#include <QList>

class MimeBoundarySet {
public:
    static MimeBoundarySet ChooseFor(const QList<QStringView>& contents);

    QString Outer() const { return m_stem + QStringLiteral("AC0"); }
    QString Related() const { return m_stem + QStringLiteral("AC1"); }
    QString RelatedAlternative() const { return m_stem + QStringLiteral("AC2"); }
    QString Alternative() const { return m_stem + QStringLiteral("FFF"); }
    const QString& Stem() const { return m_stem; }

private:
    explicit MimeBoundarySet(QString stem) : m_stem(std::move(stem)) {}

    QString m_stem;
};
