// editnotebookitem_t: an owner-drawn click list of notebooks, each row a bar
// in the notebook's accent colours with its name on it. Typing filters the
// rows by name (ASCII letters without case, as every click list does); a
// "(more...)" row ends a filtered list. Entries always follow the notebook
// list's display order: insert re-reads that list.
// GUI thread only.
#pragma once

#include <vector>

#include <boost/optional.hpp>

#include "gui/clicklist.h"
#include "zuzedozav/notebook.h"

class editnotebookitem_t : public gui::baseclicklist_t {
public:
    editnotebookitem_t();
    editnotebookitem_t(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0);

    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

    // Replaces every entry (in the given order) and forgets the selection.
    void set(const std::vector<zuzedozav::notebook_t>& notebooks);
    // Adds `notebook`, then rebuilds the entries from the notebook list: its
    // order, its current names; entries it no longer holds drop out.
    void insert(const zuzedozav::notebook_t& notebook);
    // Takes the notebook of visible `row` out; the filter is not applied again.
    void remove(int row);
    // The notebook shown in `row`; none for "(more...)" and rows out of range.
    boost::optional<zuzedozav::notebook_t> get(int row) const;
    // Every entry, hidden ones included.
    const std::vector<zuzedozav::notebook_t>& get() const { return entries; }

protected:
    std::size_t _entryCount() const override { return entries.size(); }
    const velmora::u8string& _entryText(std::size_t index) const override { return entries[index].name; }
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
    wxCoord OnMeasureItem(size_t row) const override;

private:
    void Init();

    std::vector<zuzedozav::notebook_t> entries;
    int textHeight = 0;

    wxDECLARE_DYNAMIC_CLASS(editnotebookitem_t);
    wxDECLARE_EVENT_TABLE();
};
