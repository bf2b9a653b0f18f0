// The help page the editor ships, made from the character table so that it
// lists every stroke of it and the two can never drift apart.
#pragma once

#include <string>

// The page: the template's prose, with each line that reads "@LETTERS@",
// "@DIGITS@", "@COMMANDS@", "@PUNCTUATION@", "@CAPITALS@" or "@ACCENTS@"
// replaced by that part of the loaded table (its heading, then one line per
// output, all its corners), and "@EXTENDED_STROKE@" anywhere by the plain
// stroke of that shift.
std::string make_help_page(const std::string &template_text);

// Every line of the page fits one row of the screen with room to spare, in
// characters: the page is UTF-8.
constexpr int HELP_WIDTH = 39;
