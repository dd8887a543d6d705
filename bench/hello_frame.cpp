// The limit for the program's start-up: the toolkit's smallest windowed
// program, one frame shown from OnInit, ended by SIGTERM.
#include <wx/app.h>
#include <wx/frame.h>

class hello_t : public wxApp {
public:
    bool OnInit() override {
        (new wxFrame(nullptr, wxID_ANY, "Brindle"))->Show(true);
        return true;
    }
};

wxIMPLEMENT_APP(hello_t);
