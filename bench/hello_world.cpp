// The toolkit's hello-world program as its tutorial builds it: a frame with
// a File and a Help menu and a status bar greeting the user, shown from
// OnInit, ended by SIGTERM. Unlike the bare frame, it lays out text before
// its first frame, as every program with a menu bar does.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace {

enum { ID_Hello = 1 };

class frame_t : public wxFrame {
public:
    frame_t() : wxFrame(nullptr, wxID_ANY, "Brindle Hello World") {
        auto* file = new wxMenu;
        file->Append(ID_Hello, "&Hello...\tCtrl-H", "Help string shown in status bar for this menu item");
        file->AppendSeparator();
        file->Append(wxID_EXIT);
        auto* help = new wxMenu;
        help->Append(wxID_ABOUT);
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(help, "&Help");
        SetMenuBar(bar);
        CreateStatusBar();
        SetStatusText("Welcome to wxWidgets!");
        Bind(wxEVT_MENU, [](wxCommandEvent&) { wxLogMessage("Hello world from wxWidgets!"); }, ID_Hello);
        Bind(wxEVT_MENU, [](wxCommandEvent&) { wxMessageBox("This is a wxWidgets Hello World example"); }, wxID_ABOUT);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, wxID_EXIT);
    }
};

class hello_t : public wxApp {
public:
    bool OnInit() override {
        (new frame_t)->Show(true);
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(hello_t);
