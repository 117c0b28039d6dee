#pragma once
// Where the program's maker can be reached: the mail address and the product's web page are
// main-key values, so a distributor can point them elsewhere; built-in addresses otherwise.
#include <QString>

// "Maker_mail_address", else the maker's support address.
QString MakerMailAddress();
// "Product_web_page", else the product's site.
QString ProductWebPage();
// The "tell a friend" new message: address placeholder, subject and body from the language
// file, subject and body percent-encoded so that "&", "#" or "?" in a translation cannot cut
// the message short.
QString TellFriendMailto();
