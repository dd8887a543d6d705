// Keys as the toolkit delivers them: key down, then the character only when
// no handler consumed the key down, then key up; each through the window's
// event handler with ProcessEvent. Returns whether the key down was consumed.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

namespace guitest {

inline wxKeyEvent keyEvent(wxWindow* window, wxEventType type, int keyCode, int modifiers = wxMOD_NONE)
{
    wxKeyEvent event(type);
    event.SetEventObject(window);
    event.m_keyCode = keyCode;
    event.m_uniChar = (keyCode >= 32 && keyCode < WXK_DELETE) || keyCode == WXK_BACK || keyCode == WXK_RETURN ||
                              keyCode == WXK_ESCAPE || keyCode == WXK_TAB
                          ? keyCode
                          : WXK_NONE;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    event.m_metaDown = (modifiers & wxMOD_META) != 0;
    return event;
}

inline bool typeKey(wxWindow* window, int keyCode, int modifiers = wxMOD_NONE)
{
    wxKeyEvent down = keyEvent(window, wxEVT_KEY_DOWN, keyCode, modifiers);
    const bool consumed = window->GetEventHandler()->ProcessEvent(down);
    if (!consumed) {
        wxKeyEvent typed = keyEvent(window, wxEVT_CHAR, keyCode, modifiers);
        window->GetEventHandler()->ProcessEvent(typed);
    }
    wxKeyEvent up = keyEvent(window, wxEVT_KEY_UP, keyCode, modifiers);
    window->GetEventHandler()->ProcessEvent(up);
    return consumed;
}

// A key for a character typed (ASCII).
inline void typeText(wxWindow* window, const char* text)
{
    for (; *text; ++text)
        typeKey(window, static_cast<unsigned char>(*text));
}

}  // namespace guitest
