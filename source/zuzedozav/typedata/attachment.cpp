/*
 * Moves an attachment's properties between its block and a typed record, and opens the attachment
 * for viewing or editing. The type code fixed at construction picks the path: a note hands over to
 * the note part and its panels, the rest work with name, url and description. The optional name
 * and url carry state from reading to writing, since one that is unset is not written to the
 * block. Viewing takes its address from viewurl(), and the scheme check stands between that
 * address and the browser.
 */
#include "zuzedozav/typedata/attachment.h"

#include <wx/intl.h>
#include <boost/make_shared.hpp>

#include "gui/prompt.h"
#include "gui/wxstring.h"
#include "velmora/textutil.h"
#include "zuzedozav/block.h"
#include "zuzedozav/typedata/windows.h"

namespace zuzedozav::typedata {

namespace detail {

bool _isWebAddress(std::string const& url) {
    std::string::size_type const colon = url.find("://");
    if (colon == std::string::npos || colon + 3 >= url.size()) return false;
    // Everything before the first "://" counts as the scheme, so a web address embedded further on
    // in a longer text does not pass.
    std::string const scheme = url.substr(0, colon);
    return velmora::iequals(scheme, "http") || velmora::iequals(scheme, "https");
}

}  // namespace detail

bool attachment_t::data_t::operator==(basedata_t const& other) const {
    data_t const& o = dynamic_cast<data_t const&>(other);
    if (type != o.type) return false;
    // The qualified call runs the note part's comparison directly; an unqualified one would
    // dispatch back to this override.
    if (type == type::note) return parts::note_t::data_t::operator==(o);
    static velmora::u8string const noText;
    static std::string const noUrl;
    return (name ? *name : noText) == (o.name ? *o.name : noText) &&
           (url ? *url : noUrl) == (o.url ? *o.url : noUrl) && description == o.description;
}

boost::optional<std::string> attachment_t::data_t::viewurl() const {
    if (url && !url->empty()) return *url;
    if (key.empty()) return boost::none;
    std::string const address = fileStorageUrl(key.native());
    if (address.empty()) return boost::none;
    return address;
}

bool attachment_t::canView() const {
    if (mData.type == type::note) return !mData.metadataIsNull;
    return bool(mData.viewurl());
}

void attachment_t::readblock(block_t const& block) {
    // Set before the switch because the photo case tests it.
    mData.metadataIsNull = block.prop("metadata").isNull();
    auto const readUrl = [&] { mData.url = block.prop("url").asString().native(); };
    auto const readDescription = [&] { mData.description = block.prop("description").asString(); };
    switch (mData.type) {
        case type::file:
            readDescription();
            break;
        case type::foto:
            readDescription();
            // A photo with metadata but a null url skips the read, so an unset url stays unset and
            // writeblock adds no "url" to the block.
            if (mData.metadataIsNull || !block.prop("url").isNull()) readUrl();
            break;
        case type::link:
            mData.name = block.name();
            readUrl();
            readDescription();
            break;
        case type::note:
            mData.readblock_note_t(block);
            break;
        case type::vdeo:
            readUrl();
            readDescription();
            break;
        default:
            break;
    }
    mData.key = block.prop("key").asString();
}

void attachment_t::writeblock(block_t& block) const {
    block.prop("isAttachment") = true;
    if (mData.type == type::note) {
        mData.writeblock_note_t(block);
        return;
    }
    if (mData.name) block.name(*mData.name);
    if (mData.url) block.prop("url") = velmora::json_t(*mData.url);
    block.prop("description") = mData.description;
}

viewpanel_t* attachment_t::_makeView(viewframe_t* frame) const {
    if (mData.type == type::note) return windows::make(&windows::makers_t::viewNote, "viewNote", frame);
    boost::optional<std::string> const address = mData.viewurl();
    // Only web addresses reach the browser: a "file:" or "javascript:"
    // address from the service opens nothing.
    if (!address || !detail::_isWebAddress(*address)) {
        gui::prompt().ask(
            nullptr, wxGetTranslation("Error"),
            wxGetTranslation(
                "We're sorry, but this program was unable to find a URL for viewing this attachment."),
            wxOK, wxICON_ERROR);
        return nullptr;
    }
    if (!gui::prompt().launch(gui::wx(*address)))
        gui::prompt().ask(nullptr, wxGetTranslation("Error"),
                          wxGetTranslation("There was a problem launching your default browser."), wxOK,
                          wxICON_ERROR);
    return nullptr;
}

editpanel_t* attachment_t::_makeEdit(editframe_t* frame) const {
    if (mData.type == type::note) return windows::make(&windows::makers_t::editNote, "editNote", frame);
    return windows::make(&windows::makers_t::editAttachment, "editAttachment", frame);
}

boost::shared_ptr<basedata_t> attachment_t::_newdata() const {
    auto fresh = boost::make_shared<data_t>(mData.type);
    // Only presence is carried over, not the text, because writeblock tests it to decide whether
    // to write the property.
    if (mData.name) fresh->name = velmora::u8string();
    if (mData.url) fresh->url = std::string();
    return fresh;
}

}  // namespace zuzedozav::typedata
