#include "mailui/serverops/BuildReplySubject.h"

namespace {

// Re[999] is not counted up any more.
constexpr int kHighestCount = 999;

// After the key and "[": an optional sign and digits, then "]:" and at least one word.
// The count, or 0 when the text has not that form or the count is not from 1 to 998.
int ReplyCount(const QString& subject, qsizetype from)
{
    qsizetype at = from;
    while (at < subject.size() && subject[at].isSpace())
        ++at;
    bool negative = false;
    if (at < subject.size() && (subject[at] == u'+' || subject[at] == u'-')) {
        negative = subject[at] == u'-';
        ++at;
    }
    const qsizetype digitsStart = at;
    int count = 0;
    while (at < subject.size() && subject[at] >= u'0' && subject[at] <= u'9') {
        count = std::min(count * 10 + (subject[at].unicode() - u'0'), kHighestCount);
        ++at;
    }
    if (at == digitsStart || negative || !subject.mid(at).startsWith(QStringLiteral("]:")))
        return 0;
    bool word = false;
    for (qsizetype rest = at + 2; rest < subject.size() && !word; ++rest)
        word = !subject[rest].isSpace();
    return word && count > 0 && count < kHighestCount ? count : 0;
}

} // namespace

QString BuildReplySubject(const QString& subject, BOOL forward)
{
    const QString lower = subject.toLower();
    QString prefix = QStringLiteral("Re");
    if (forward)
        prefix = lower.startsWith(QStringLiteral("fwd")) ? QStringLiteral("Fwd") : QStringLiteral("Fw");
    const QString key = prefix.toLower();
    if (lower.startsWith(key + u':'))
        return prefix + QStringLiteral("[2]:") + subject.mid(key.size() + 1);
    if (lower.startsWith(key + u'[') && lower.contains(QStringLiteral("]:"))) {
        if (const int count = ReplyCount(subject, key.size() + 1))
            return QStringLiteral("%1[%2]:").arg(prefix).arg(count + 1) +
                   subject.mid(subject.indexOf(QStringLiteral("]:")) + 2);
    }
    return prefix + QStringLiteral(": ") + subject;
}
