// Note HTML: the small HTML subset in which note bodies and bookmark
// descriptions are stored, and its one bridge to the toolkit's rich-text
// control. fill reads note HTML into the control, fetch writes the control's
// content back, simplifyHtml gives the form the viewers' HTML window shows.
//
// Reading reports no error for malformed markup: unknown elements are
// dropped, a tag cut short ends where its grammar stops and the rest is
// text, an unknown entity name or a numeric reference that is no Unicode
// scalar value reads as U+FFFD, a stray "&" is literal. The written form is
// ASCII apart from link targets (UTF-8, with quotes, angle brackets, blanks
// and control characters percent-encoded) and the kept source of pictures.
//
// GUI thread only: the shared tables, style sheet, list styles and picture
// are built on first use without a lock and live until the program exits.
#pragma once

#include <string>

#include "velmora/u8string.h"

class wxImage;
class wxRichTextCtrl;
class wxRichTextListStyleDefinition;

// Replaces the whole content of `ctrl` by the rich text read from `html`
// (UTF-8) and installs the standard style sheet, without undo steps; the
// caret ends at the start and no style begun by the markup stays open. An
// empty text leaves one empty paragraph. Throws
// velmora::unicode::conversion_error only when `html` is not valid UTF-8.
void fill(wxRichTextCtrl* ctrl, const std::string& html);

// The note HTML of the control's whole content. Merges adjacent runs of equal
// attributes in the control's buffer. Every paragraph ends with "<br>", or
// with "</li>" inside a list.
std::string fetch(wxRichTextCtrl* ctrl);

// The viewers' form: the text-align style of a "br", "div" or "p" tag becomes
// an ALIGN attribute (other attributes follow in name order, the style goes),
// and numeric references in the text are given the "x" marker that HTML
// needs for hexadecimal digits. Everything else is copied unchanged.
std::string simplifyHtml(const std::string& html);
velmora::u8string simplifyHtml(const velmora::u8string& html);

// Plain text escaped for HTML: "<", ">", "&" and the double quote.
std::string toHtmlViewable(const std::string& text);

// The shared list styles of the note editor (level 0 only): bulleted and
// numbered at left indent 25 with sub-indent 50, and the no-list style.
// Owned here, never freed before exit.
wxRichTextListStyleDefinition* getBulletListStyle();
wxRichTextListStyleDefinition* getNumberListStyle();
wxRichTextListStyleDefinition* getNoListStyle();

// The picture that stands for an image in the editor: the art provider's
// missing-image picture, else "missing.png" from the icon archive, else a
// small drawn frame, so that a kept picture tag always has a place.
wxImage getPlaceholderImage();
void setPlaceholderImage(const wxImage& image);
