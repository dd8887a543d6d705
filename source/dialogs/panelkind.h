// panelofkind_t: a per-type panel class that is a shared panel over a kind of
// its own. `Self` holds the kind (Self::kind), which `Base`'s constructor
// takes; Base's Create makes the window. The type keeps a class of its own
// name for the item types that make it and for wxCreateDynamicObject.
// GUI thread only.
#pragma once

#include <wx/window.h>

template <class Self, class Base>
class panelofkind_t : public Base {
public:
    panelofkind_t() : Base(Self::kind) {}
    panelofkind_t(wxWindow* parent, wxWindowID id, wxPoint const& pos, wxSize const& size, long style)
        : Base(Self::kind) {
        this->Create(parent, id, pos, size, style);
    }
};
