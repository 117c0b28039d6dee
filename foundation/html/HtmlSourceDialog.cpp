/*
 * Builds a window that shows a given HTML text in a fixed-width, read-only editor with a Close
 * button. The text is taken once, in the constructor, so later changes to the document do not
 * appear in it.
 */
#include "foundation/html/HtmlSourceDialog.h"

#include "foundation/CLang.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int kTitle = 9129;
} // namespace

HtmlSourceDialog::HtmlSourceDialog(const QString& html, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"HtmlSourceDialog"_qs);
    setWindowTitle(GetAppLang().GetText(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* source = new QPlainTextEdit(this);
    source->setObjectName(u"source"_qs);
    source->setReadOnly(true);
    source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Set as plain text, so tags appear as characters and are not rendered.
    source->setPlainText(html);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(source);
    layout->addWidget(buttons);
    resize(720, 480);
}
