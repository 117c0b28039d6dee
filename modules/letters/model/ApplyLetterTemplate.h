#pragma once
// Applying a template: every part reads its settings from the preview and writes them into
// the message's document; the message text is kept across the removal of a template table
// that ended up without sections.
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/letters/model/TemplatePart.h"

#include <QList>

void ApplyLetterTemplate(const QList<TemplatePart*>& parts, IHTMLDocument2* message, IHTMLDocument2* preview);
