// Where the type catalogue's pictures come from. Drawing them needs the
// toolkit's image classes: the pictures component (source/pictures) does it.
#include "zuzedozav/type.h"

#include "utility/zipresource.h"

namespace zuzedozav {

namespace {

type::picturesources_t& _sources() {
    static type::picturesources_t sources;
    return sources;
}

}  // namespace

void type::setPictureSources(boost::shared_ptr<zip::resource_t> archive, storedpicture_t stored) {
    picturesources_t& p = _sources();
    p.archive = std::move(archive);
    p.stored = std::move(stored);
    ++p.generation;
}

type::picturesources_t const& type::pictureSources() { return _sources(); }

}  // namespace zuzedozav
