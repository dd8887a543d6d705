// The service client's notebook operations and the scrap or rebuild of the
// local data around a stopped sync thread.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "globals.h"
#include "localdb.h"
#include "signals.h"
#include "velmora/comms/connector.h"
#include "velmora/log.h"
#include "zuzedozav/block.h"
#include "zuzedozav/notebook.h"
#include "zuzedozav/service/sync.h"
#include "zuzedozav/service/zuzedozav.h"
#include "zuzedozav/type.h"

namespace {

using velmora::json_t;

std::vector<json_t> _elements(const json_t& array) {
    std::vector<json_t> out;
    if (!array.isArray()) return out;
    for (const json_t& element : array) out.push_back(element);
    return out;
}

json_t _array(const std::vector<json_t>& elements) {
    json_t out(velmora::json::EmptyArray);
    for (const json_t& element : elements) out.push_back(element);
    return out;
}

// The index of the first notebook object whose identifier is `notebook`.
std::ptrdiff_t _find(const std::vector<json_t>& list, const zuzedozav::uuid_t& notebook) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isObject() && zuzedozav::block_t(list[i]).uuid() == notebook) return std::ptrdiff_t(i);
    return -1;
}

}  // namespace

void zuzedozav_t::_online(bool on) {
    if (velmora::comms::is_online() == on) return;
    mainlog.info << "Switching to " << (on ? "online" : "offline") << " mode" << std::endl;
    velmora::comms::set_online(on);
    onlineChanged();
}

zuzedozav::uuid_t zuzedozav_t::createNewNotebook(const velmora::u8string& name, const velmora::u8string& theme,
                                                 const velmora::u8string& accent) {
    zuzedozav::uuid_t id;
    {
        zuzedozav::block_t notebook(zuzedozav::type::ntbk, true);
        notebook.name(name);
        notebook.prop("theme") = theme;
        notebook.prop("accent") = accent;
        id = notebook.uuid();

        zuzedozav::block_t data = zuzedozav::getNotebookDataBlock();
        // Without a stored system-data item there is no list to extend.
        if (!data.isNull()) {
            std::vector<json_t> list = _elements(data.prop("workbooks"));
            list.push_back(notebook.json());
            data.prop("workbooks") = _array(list);
            data.writeChanges(zuzedozav::override::server);
        }
    }
    dataChanged();
    return id;
}

void zuzedozav_t::removeNotebook(const zuzedozav::uuid_t& notebook) {
    {
        zuzedozav::block_t data = zuzedozav::getNotebookDataBlock();
        std::vector<json_t> list;
        if (!data.isNull()) list = _elements(data.prop("workbooks"));
        const std::ptrdiff_t i = _find(list, notebook);
        if (i >= 0) {
            list.erase(list.begin() + i);
            data.prop("workbooks") = _array(list);
            data.writeChanges(zuzedozav::override::server);
        }
    }
    eraseItem(notebook);
    dataChanged();
}

void zuzedozav_t::moveNotebook(const zuzedozav::uuid_t& notebook, unsigned long position) {
    {
        zuzedozav::block_t data = zuzedozav::getNotebookDataBlock();
        // No stored system-data item: no list to reorder.
        if (data.isNull()) return;
        data.startTracking();
        std::vector<json_t> list = _elements(data.prop("workbooks"));
        const std::ptrdiff_t i = _find(list, notebook);
        if (i < 0 || list.empty()) return;
        const std::ptrdiff_t to = std::ptrdiff_t(std::min<unsigned long>(position, list.size() - 1));
        if (i == to) return;
        if (to < i)
            std::rotate(list.begin() + to, list.begin() + i, list.begin() + i + 1);
        else
            std::rotate(list.begin() + i, list.begin() + i + 1, list.begin() + to + 1);
        data.prop("workbooks") = _array(list);
        // The tracked block records and stores the reordering as it goes.
    }
    // After the store: a window that reloads at the signal (the main frame
    // does so at once on the GUI thread) reads the new order.
    dataChanged();
}

void zuzedozav_t::removeFromNotebook(const zuzedozav::uuid_t& item, const zuzedozav::uuid_t& notebook,
                                     bool localOnly) {
    zuzedozav::block_t block(item, zuzedozav::override::local);
    if (block.isNull()) return;
    if (!localOnly) block.startTracking();
    std::vector<json_t> list = _elements(block.workbooks());
    // Memberships are identifier texts; the wrapped "/UUID(..)/" form names
    // the same notebook.
    const auto found = std::find_if(list.begin(), list.end(), [&](const json_t& e) {
        return e.isString() && zuzedozav::uuid_t(e.asString().string()) == notebook;
    });
    if (found != list.end()) list.erase(found);
    block.workbooks(_array(list));
    if (localOnly) block.writeChanges(zuzedozav::override::server);
}

void zuzedozav_t::eraseItem(const zuzedozav::uuid_t& item) {
    zuzedozav::block_t block(item, zuzedozav::override::local);
    // Nothing stored: no identifier to send a delete for.
    if (block.isNull()) return;
    block.startTracking();
    block.eraseItem();
}

bool zuzedozav_t::scrapOrRebuildDatabases(bool scrap) {
    if (svcsync) svcsync->stop();
    const bool wasOnline = velmora::comms::is_online();
    _online(false);
    try {
        if (!db) throw std::logic_error("scrap or rebuild without a local database");
        db->_rebuild(scrap);
    } catch (...) {
        // The program goes on as it was: online again and syncing.
        _online(wasOnline);
        if (svcsync) svcsync->start();
        throw;
    }
    _online(wasOnline);
    return svcsync ? svcsync->start() : false;
}
