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

#include <cstddef>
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

// How deep elements may nest in what the toolkit is given. The toolkit's
// HTML window parses each element that has its end tag by a recursion of
// its own, 20,000 levels overflow its stack, and it lays out a list inside a
// list item again for every level around it: 16 such levels (32 elements)
// take it 30 ms, 24 take 5 s. A note written here nests six deep at most;
// 32 leaves room for pasted pages, keeps the worst layout short, and keeps
// the recursion to a few pages of stack even with the sanitizer's frames.
inline constexpr std::size_t cNestingLimit = 32;

// The viewers' form: the text-align style of a "br", "div" or "p" tag becomes
// an ALIGN attribute (other attributes follow in name order, the style goes),
// and numeric references in the text are given the "x" marker that HTML
// needs for hexadecimal digits; then bounded as boundNesting does.
// Everything else is copied unchanged.
std::string simplifyHtml(const std::string& html);
velmora::u8string simplifyHtml(const velmora::u8string& html);

// HTML the toolkit's HTML window nests no deeper than cNestingLimit: on a
// page nested deeper than half the limit, elements whose tags cross others,
// elements that would open past the limit and tags the window's parts might
// read apart (odd names, a "<" or an open quote inside, end tags without a
// start) lose their tags; all text stays, in order. Tags are found and paired as that window
// pairs them (an end tag closes the latest unclosed start tag of its name).
// A start tag left without its end counts as the window's handlers take it:
// bold, lists, tables, cells and the like hold the rest of the page, a list
// item the rest of its list; on a deep page, tags left open inside what is
// flattened lose their tags too.
// Comments go, and so do "script" and "style" tags, whose content the
// window would take as raw text: what is left has the same tags for this
// function and for the window. A shallower page keeps its form otherwise.
std::string boundNesting(const std::string& html);

// Plain text escaped for HTML: "<", ">", "&" and the double quote. The
// result holds no tag, so it needs no bound.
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
