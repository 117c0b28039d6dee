#pragma once
// The declarations of a style attribute ("name: value; ..."), read and written as text so
// that properties no style engine knows (the template's own attributes) survive. Names
// compare ignoring case; the order of the declarations is kept.
#include <QList>
#include <QString>

#include <utility>

class CssDeclarations {
public:
    explicit CssDeclarations(const QString& text = QString());

    // The value of the first declaration with that name; a null QString when there is none.
    QString Value(const QString& name) const;
    // Replaces the first declaration with that name (dropping later ones) or appends one.
    void SetValue(const QString& name, const QString& value);
    void Remove(const QString& name);
    QString Text() const;

    // A value any text can be kept in: a quoted CSS string with '\' and '"' escaped.
    static QString Quote(const QString& text);
    // The text of a quoted value; an unquoted value as it is.
    static QString Unquote(const QString& value);

private:
    QList<std::pair<QString, QString>> m_declarations;
};
