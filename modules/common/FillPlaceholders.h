#pragma once
// Texts from language lines and fixed boxes carry "%s" places. They are filled here one
// value per place, left to right, never through printf: a stray "%" in a translation or a
// downloaded description stays plain text.
#include <QString>
#include <QStringList>

QString FillPlaceholders(QString text, const QStringList& values);
