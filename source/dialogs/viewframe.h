// viewframe_t: the item viewer dialog, the parent of the view panel that the
// item type makes. It keeps its item-type object alive and owns the beacon
// through which the object tells it that the item changed.
// So far only the window and its ownership: content, filling and the
// change message come with the item windows.
// GUI thread only.
#pragma once

#include <boost/shared_ptr.hpp>

#include "dialogs/basevieweditframe.h"
#include "velmora/tracker.h"

namespace zuzedozav::typedata {
class basetype_t;
}

class viewframe_t : public basevieweditframe_t {
public:
    viewframe_t(zuzedozav::typedata::basetype_t& object, wxPoint const& pos, wxSize const& size,
                wxWindow* parent, int id, wxString const& caption, long style);

    void setContent(viewpanel_t* panel, zuzedozav::type_t type, unsigned long attachments) override;
    viewpanel_t* getContent() const override { return mContent; }
    void fill(zuzedozav::uuid_t const& uuid, zuzedozav::typedata::basedata_t const& data,
              zuzedozav::typedata::extradata_t const* extra) override;

    tracker::signalbeacon_t const& beacon() const { return mBeacon; }
    boost::shared_ptr<zuzedozav::typedata::basetype_t> const& object() const { return mObject; }

private:
    tracker::signalbeacon_t mBeacon;
    boost::shared_ptr<zuzedozav::typedata::basetype_t> mObject;
    viewpanel_t* mContent = nullptr;  // owned by the toolkit as a child
};
