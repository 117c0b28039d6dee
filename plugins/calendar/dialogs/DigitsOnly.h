#pragma once
// Number fields of the item pages take digits only, up to a count that keeps every value
// inside the record's fields.
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>

// An edit or an editable combo box.
template <class Field>
void AcceptDigitsOnly(Field* field, int maxDigits)
{
    const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(maxDigits));
    field->setValidator(new QRegularExpressionValidator(digits, field));
}
