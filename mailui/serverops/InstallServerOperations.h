#pragma once
// Hands the e-mail page and the composer the operations built here: the page's delete,
// body download and bounce commands, and the composer's reply subjects, plain-text
// quoting and after-send address-book offer.
struct EmailPageCommands;
class CEmailPP;
class EMAILDATA;

void AddServerOperations(EmailPageCommands& commands, CEmailPP& page, EMAILDATA& messages);
void InstallComposerServices();
