#pragma once

#include <QString>

#include <optional>

class Prompts;

// Asks for the password of a file that needs one, as the window does during a run: the question
// names the file, and after a password that did not open it (`refused` of them so far) says that
// it was wrong. A password kept "for the remaining files" is given first, without a question, and
// kept anew when the answer asks for it. Cancel, or a blank answer, gives the empty password: the
// file is then left unread, as one for which no password was given.
std::optional<QString> askFilePassword(
    Prompts& prompts, const QString& path, int refused, std::optional<QString>& kept);
