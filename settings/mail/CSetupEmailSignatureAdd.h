#pragma once
// The signature editor: the name, the text as HTML (edited in place with a format
// toolbar and a context menu of fonts and sizes), as plain text or as a file, and the
// accounts that use the signature. OK fills in the signature given by the caller and
// writes the account assignments; the caller saves the signatures.
#include "foundation/CResizableDialog.h"

#include <memory>

class CHtmlEditCtrl2;
class EmailSignature;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QTreeWidget;

class CSetupEmailSignatureAdd : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int ID_NAME = 1009;
    static constexpr int ID_HTML = 1017;
    static constexpr int ID_HTML_EDITOR = 1165;
    static constexpr int ID_HTML_FRAME = 1409;
    static constexpr int ID_TOOLBAR = 1450;
    static constexpr int ID_PLAIN = 1015;
    static constexpr int ID_PLAIN_TEXT = 1034;
    static constexpr int ID_FILE = 1016;
    static constexpr int ID_FILE_PATH = 1010;
    static constexpr int ID_BROWSE = 1134;
    static constexpr int ID_ACCOUNTS = 1012;
    // Commands of the editor's context menu.
    static constexpr int CMD_VIEW_SOURCE = 13;
    static constexpr int CMD_FIRST_SIZE = 100;
    static constexpr int CMD_FIRST_FACE = 200;
    // The toolbar's text colour command.
    static constexpr int CMD_TEXT_COLOUR = 32770;

    CSetupEmailSignatureAdd(EmailSignature* signature, QWidget* parent = nullptr);
    ~CSetupEmailSignatureAdd() override;

    CHtmlEditCtrl2* HtmlEditor() const { return m_editor; }
    QToolBar* FormatToolBar() const { return m_toolBar; }
    QString TemporaryFilePath() const { return m_tempPath; }
    // The HTML editor's context menu; the caller owns it.
    QMenu* BuildContextMenu();
    // Runs a toolbar or context-menu command on the HTML editor.
    void RunCommand(int command);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void SelectKind(int radioId);
    void OnBrowse();
    void OnEditorLoaded(bool ok);
    void ShowContextMenu(const QPoint& at);
    void OnEmoticon();
    void OnTextColour();
    void AddToolButton(int command, const QString& text, const QString& tip);
    void WriteAccountAssignments();

    EmailSignature* m_signature;
    QString m_tempPath;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_htmlRadio = nullptr;
    QRadioButton* m_plainRadio = nullptr;
    QRadioButton* m_fileRadio = nullptr;
    CHtmlEditCtrl2* m_editor = nullptr;
    QToolBar* m_toolBar = nullptr;
    QPlainTextEdit* m_plainText = nullptr;
    QLineEdit* m_filePath = nullptr;
    QPushButton* m_browse = nullptr;
    QTreeWidget* m_accounts = nullptr;
};
