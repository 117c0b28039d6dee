/*
 * Draws random stems until one occurs in none of the given texts, and builds the boundary set from
 * it.
 */
#include "mail/smtp/MimeBoundarySet.h"

#include <QRandomGenerator>

namespace {
QString Hex(quint32 value, int digits)
{
    // Zeros fill the width: 0xAB with 4 digits gives "00AB".
    return QStringLiteral("%1").arg(value, digits, 16, QChar(u'0')).toUpper();
}
} // namespace

MimeBoundarySet MimeBoundarySet::ChooseFor(const QList<QStringView>& contents)
{
    QRandomGenerator* random = QRandomGenerator::system();
    for (;;) {
        // Same shape as the classic "----=_NextPart_000_000C_01C24EDE.52272AC0".
        const QString stem = QStringLiteral("----=_NextPart_000_%1_%2.%3")
                                 .arg(Hex(random->bounded(0x10000u), 4), Hex(random->generate(), 8),
                                      Hex(random->bounded(0x100000u), 5));
        bool clash = false;
        // Testing the stem covers all four boundaries, since each begins with it.
        for (QStringView text : contents)
            clash = clash || text.contains(stem);
        if (!clash)
            return MimeBoundarySet(stem);
    }
}
