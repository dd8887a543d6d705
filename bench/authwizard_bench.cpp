// The authorisation wizard: from construction to its first idle event (with
// the shipped icon archive), against a bare wxWizard with five empty pages,
// on the display xvfb-run gives; and the GUI thread's longest freeze while
// the confirmation's token exchange waits on a stand-in service that stalls
// it, against the call limit set for the run. A plain program; figures on
// standard output.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/wizard.h>

#include "constants.h"
#include "dialogs/authwizard.h"
#include "globals.h"
#include "gui/prompt.h"
#include "guisupport.h"
#include "standin.h"
#include "testca.h"
#include "testsupport.h"
#include "utility/zipresource.h"
#include "zuzedozav/service/zuzedozav.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Construction, then the events pumped until the window's first idle event.
template <class make_t>
double toFirstIdle(make_t make)
{
    const auto start = clock_type::now();
    wxWizard* wizard = make();
    bool idle = false;
    wizard->Bind(wxEVT_IDLE, [&idle](wxIdleEvent& event) {
        idle = true;
        event.Skip();
    });
    testsupport::pumpUntil([&] { return idle; }, std::chrono::seconds(10));
    const double took = ms(clock_type::now() - start);
    wizard->Destroy();
    testsupport::pump();
    return took;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Boxes are not expected; the browser "opens" at once.
class quiet_prompt_t : public gui::prompt_t {
public:
    int ask(wxWindow*, const wxString&, const wxString&, long, long) override { return wxOK; }
    bool launch(const wxString&) override { return true; }
    wxString chooseFolder(wxWindow*, const wxString&, const wxString&) override { return wxString(); }
    std::optional<wxString> enterText(wxWindow*, const wxString&, const wxString&, const wxString&) override
    {
        return std::nullopt;
    }
};

}  // namespace

int main()
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    testsupport::startGui();
    // The shipped archive: the wizard's picture and the throbber are part
    // of its cost.
    wxInitAllImageHandlers();
    iconres.reset(new zip::resource_t(
        boost::filesystem::path((testsupport::source_dir() / "resources" / "icons.zip").string())));

    const int rounds = 30;
    std::vector<double> ours, bare;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(toFirstIdle([] { return new authwizard_t(nullptr, 10071, wxDefaultPosition); }));
        bare.push_back(toFirstIdle([] {
            auto* wizard = new wxWizard(nullptr, wxID_ANY, "Bare");
            wxWizardPageSimple* previous = nullptr;
            for (int p = 0; p < 5; ++p) {
                auto* page = new wxWizardPageSimple(wizard);
                wizard->GetPageAreaSizer()->Add(page);
                if (previous)
                    wxWizardPageSimple::Chain(previous, page);
                previous = page;
            }
            return wizard;
        }));
    }
    const double o = median(ours), b = median(bare);
    std::cout << "[figure] wizard from construction to first idle: " << o << " ms; bare wxWizard with five pages "
              << b << " ms; ratio " << o / b << " (medians of " << rounds << ")\n";

    // The freeze: the exchange of the confirmation step against a stall
    // longer than the call limit.
    testsupport::standin_t service;
    ::setenv("BRINDLE_SERVICE", service.origin().c_str(), 1);
    ::setenv("BRINDLE_SERVICE_CA", testsupport::test_ca().ca_cert.c_str(), 1);
    globals::initService();
    quiet_prompt_t prompt;
    gui::setPrompt(&prompt);
    online(true);
    const auto limit = std::chrono::seconds(3);
    svc.reset(new zuzedozav_t(constants::oauthInfo));
    svc->callTimeout(limit);
    if (!svc->authorizeAccessLaunch()) {
        std::cerr << "the launch failed" << std::endl;
        return 1;
    }
    service.fault("/api/oauth-access-token", "stall", 1, "\"seconds\": 20");
    const auto start = clock_type::now();
    const bool verified = svc->authorizeAccessVerify();
    const double frozen = ms(clock_type::now() - start);
    std::cout << "[figure] confirmation against a stalled exchange: GUI thread frozen " << frozen << " ms; limit "
              << ms(limit) << " ms; ratio " << frozen / ms(limit) << (verified ? " (verified?!)" : "") << "\n";
    svc.reset();
    gui::setPrompt(nullptr);
    iconres.reset();
    globals::deinitService();
    online(false);
    return 0;
}
