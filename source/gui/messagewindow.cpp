/*
 * Ties the log model's lifetime to a zero-size frame and passes menu event 15 on to the model's
 * pumpData.
 */
#include "gui/messagewindow.h"

#include "gui/logwindow.h"

wxBEGIN_EVENT_TABLE(messagewindow_t, wxFrame)
    EVT_MENU(15, messagewindow_t::onDebugStream)
wxEND_EVENT_TABLE()

messagewindow_t::messagewindow_t()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(0, 0), wxDEFAULT_FRAME_STYLE, "frame") {
    logwindow.reset(new log_t(this, false));
}

// The model goes first, while the frame it was given still exists.
messagewindow_t::~messagewindow_t() { logwindow.reset(); }

void messagewindow_t::onDebugStream(wxCommandEvent&) {
    if (logwindow) logwindow->pumpData();
}
