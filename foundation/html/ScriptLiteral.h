#pragma once
// A text as a literal for our scripts (quoted and escaped as JSON, which scripts read).
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

inline QString ScriptLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
