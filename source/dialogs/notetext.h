// The text of note HTML as its reader shows it, for the places that show a
// note as one line of plain text. It lives apart from the note HTML bridge
// (notehtml.h), which is loaded only with the rich-text panels; it reads
// character references as that bridge's reader does.
// Any thread: the entity map is built once, under the language's guard.
#pragma once

#include <string>

// The first line of note HTML as its reader sees it (UTF-8): tags gone,
// character references decoded (named ones of the note HTML table, numeric
// ones in hexadecimal digits; an unknown name or a number that is no Unicode
// scalar value reads as U+FFFD, a stray "&" is literal), blank space run
// together into one space and trimmed. The line ends where a reader sees a
// new one after some text (a line break, a paragraph, division, list item,
// heading and the like, whether opened or closed, in any letter case) or at
// a "<" that no ">" closes. Throws velmora::unicode::conversion_error only
// for text that is not valid UTF-8.
std::string firstLine(const std::string& html);
