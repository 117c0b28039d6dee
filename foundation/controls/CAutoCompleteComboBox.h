#pragma once
// An editable combo box that completes what the user types from its list: the first entry
// that begins with the text is chosen and its remaining letters are left selected, so the
// next key replaces them. Backspace and Delete stop the completion until another key.
#include <QComboBox>

class CAutoCompleteComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int MAX_TYPED_LENGTH = 127;

    explicit CAutoCompleteComboBox(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& text);

    bool m_complete = false;
};
