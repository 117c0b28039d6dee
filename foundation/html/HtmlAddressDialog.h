#pragma once
// Asks for the address of a link or a picture when the editor's owner gave none.
#include <QDialog>

class QLineEdit;

class HtmlAddressDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Link, Picture };

    HtmlAddressDialog(Kind kind, QWidget* parent);

    QString Address() const;
    void SetAddress(const QString& address);

private:
    QLineEdit* m_address;
};
