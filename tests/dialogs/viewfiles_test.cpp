// The file and photo viewers in the real viewer over a real storage.sqlite,
// downloading from the stand-in's file storage through the program's
// download pool: the states from Not Downloaded to Download Complete with
// dataChanged fired on a worker, a 404 and a stalled reply that end as
// Download failed and complete when asked again, the re-download question,
// Save (compared with cmp; never onto the cached file), View through a
// recording launcher, each failure's box, and a viewer destroyed while its
// download ends.
#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include "dialogs/viewfile.h"
#include "dialogs/viewphoto.h"
#include "downloads.h"
#include "globals.h"
#include "gui/wraptext.h"
#include "guithread.h"
#include "localdb.h"
#include "signals.h"
#include "standin.h"
#include "testca.h"
#include "velmora/comms/connector.h"
#include "velmora/comms/trust.h"
#include "velmora/folders.h"
#include "viewers_fixture.h"
#include "zuzedozav/services.h"
#include "zuzedozav/typedata/media.h"

using namespace viewers;
using itemframes::item;
namespace fs = std::filesystem;

namespace {

std::string str(wxString const& s) { return s.utf8_string(); }

// What the panel shows: status, then each button as "label" with "+"
// (enabled) or "-" (disabled).
std::string state(viewfile_t* p) {
    auto b = [](wxButton* button) { return str(button->GetLabel()) + (button->IsEnabled() ? "+" : "-"); };
    return str(p->statusText->GetLabelText()) + " | " + b(p->viewButton) + " " + b(p->saveButton) + " " +
           b(p->downloadButton);
}

std::string const notDownloaded = "Not Downloaded | &View- &Save...- &Download+";
std::string const queued = "Queued for Download | &View- &Save...- &Download-";
std::string const complete = "Download Complete | &View+ &Save...+ Re-&Download...+";
std::string const failed = "Download failed | &View- &Save...- &Download+";

std::string slurp(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GuiViewFiles : public viewers_test {
protected:
    void SetUp() override {
        viewers_test::SetUp();
        velmora::comms::ssl::trustForHost("localhost", testsupport::test_ca().ca_cert);
        velmora::comms::set_online(true);
        zuzedozav::services::setFileStorageBase(service.origin() + "/files");
        http::installDownloader(true, std::chrono::seconds(3));
        connection = dataChanged.connect([this] {
            ++fired;
            if (!gui::isGuiThread()) ++firedOnWorker;
        });
    }
    void TearDown() override {
        connection.disconnect();
        // The pool's last exchanges end before the stand-in goes.
        testsupport::pumpUntil([] { return taskmanager.tasks() == 0; }, 20s);
        viewers_test::TearDown();
        http::installDownloader(false);
        zuzedozav::services::setFileStorageBase("");
        velmora::comms::set_online(false);
        velmora::comms::ssl::clearHostTrust();
    }

    std::string url(std::string const& name, std::string const& query = "?size=70000") const {
        return service.origin() + "/files/" + name + query;
    }
    static velmora::json_t fileItem(zuzedozav::type::type_t type, std::string const& id, std::string const& name,
                                    std::string const& address) {
        velmora::json_t j = item(type, id, name);
        j["properties"]["description"] = velmora::u8string("Report & notes");
        j["properties"]["url"] = velmora::u8string(address);
        return j;
    }
    viewfile_t* showFile(std::string const& id, std::string const& name, std::string const& address,
                         zuzedozav::type::type_t type = zuzedozav::type::file) {
        return dynamic_cast<viewfile_t*>(show(fileItem(type, id, name, address)));
    }
    static void press(wxButton* button) {
        ASSERT_TRUE(button->IsEnabled()) << str(button->GetLabel());
        mouse(button, false);
    }
    static bool reaches(viewfile_t* p, std::string const& wanted, std::chrono::milliseconds limit = 20s) {
        return testsupport::pumpUntil([&] { return state(p) == wanted; }, limit);
    }

    testsupport::standin_t service;
    boost::signals2::connection connection;
    std::atomic<int> fired{0};
    std::atomic<int> firedOnWorker{0};
};

std::string const fileId = "00000000-0000-4000-8000-00000000f001";

}  // namespace

TEST_F(GuiViewFiles, DownloadCompletesAndIsDoneAgainOnlyWhenConfirmed) {
    std::string const address = url("report", "?size=70000&delay=1");
    viewfile_t* p = showFile(fileId, "report.pdf", address);
    ASSERT_TRUE(p);
    EXPECT_EQ(str(p->descriptionText->GetLabelText()), "Report & notes");
    EXPECT_EQ(state(p), notDownloaded);
    shot(wxGetTopLevelParent(p), "file-not-downloaded");

    press(p->downloadButton);
    EXPECT_EQ(state(p), queued);
    shot(wxGetTopLevelParent(p), "file-queued");
    ASSERT_TRUE(reaches(p, complete)) << state(p);
    EXPECT_GE(firedOnWorker, 1) << "the download's completion fires dataChanged on its worker";
    fs::path const cached = http::localname(address).string();
    EXPECT_EQ(fs::file_size(cached), 70000u);
    shot(wxGetTopLevelParent(p), "file-complete");

    // Cancelled: the copy stays and nothing is queued.
    prompt->expect("Confirm", wxCANCEL,
                   "This file has already been downloaded. Do you want to discard it and download a new copy?");
    press(p->downloadButton);
    EXPECT_EQ(prompt->boxes.back().buttons, wxOK | wxCANCEL);
    EXPECT_EQ(prompt->boxes.back().icon, wxICON_QUESTION);
    EXPECT_EQ(state(p), complete);
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_FALSE(db->inBackgroundDownloadQueue(address));

    // Confirmed: the copy goes at once, the new one arrives.
    prompt->expect("Confirm", wxOK);
    press(p->downloadButton);
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_EQ(state(p), queued);
    ASSERT_TRUE(reaches(p, complete)) << state(p);
    EXPECT_EQ(fs::file_size(cached), 70000u);

    // Any dataChanged reads the state again: the copy removed behind its back.
    fs::remove(cached);
    dataChanged();
    EXPECT_EQ(state(p), notDownloaded);
}

// A 404 and a stalled reply end as "Download failed"; Download then starts
// the same record again in this run, and it completes.
TEST_F(GuiViewFiles, AFailedDownloadSaysSoAndCompletesWhenAskedAgain) {
    struct case_t {
        std::string name;
        std::string kind;
        std::string more;
    };
    int n = 0;
    for (case_t const& c : std::vector<case_t>{{"missing", "status", "\"status\": 404"},
                                               {"stalled", "stall", "\"seconds\": 6"}}) {
        SCOPED_TRACE(c.name);
        std::string const address = url(c.name);
        service.fault("/files/" + c.name, c.kind, 1, c.more);
        viewfile_t* p = showFile("00000000-0000-4000-8000-00000000f10" + std::to_string(n++), c.name, address);
        ASSERT_TRUE(p);
        press(p->downloadButton);
        // A 404 may have come back already.
        EXPECT_TRUE(state(p) == queued || state(p) == failed) << state(p);
        ASSERT_TRUE(reaches(p, failed)) << state(p);
        shot(wxGetTopLevelParent(p), "file-failed-" + c.name);
        EXPECT_FALSE(fs::exists(http::localname(address).string()));
        press(p->downloadButton);
        ASSERT_TRUE(reaches(p, complete)) << state(p);
        EXPECT_FALSE(db->inBackgroundDownloadQueue(address));
        closeAll();
    }
}

TEST_F(GuiViewFiles, SaveCopiesTheFileInsideTheChosenFolder) {
    std::string const address = url("saved");
    viewfile_t* p = showFile(fileId, "../x", address);
    ASSERT_TRUE(p);
    press(p->downloadButton);
    ASSERT_TRUE(reaches(p, complete)) << state(p);
    fs::path const folder = profile->dir.path() / "chosen";
    fs::create_directories(folder);
    // The chooser is answered as a user would: the folder and the name proposed.
    fs::path const target = folder / "x";
    std::ofstream(target) << "older content";
    prompt->expectSaveFile(wxString::FromUTF8(target.string()));
    press(p->saveButton);
    ASSERT_EQ(prompt->saves.size(), 1u);
    EXPECT_EQ(str(prompt->saves[0].message), "Save downloaded file");
    EXPECT_EQ(str(prompt->saves[0].folder), velmora::os::path::desktop().string());
    EXPECT_EQ(str(prompt->saves[0].name), "x");
    EXPECT_EQ(str(prompt->saves[0].wildcard), "*.*");
    auto const same = testsupport::run_process({"cmp", http::localname(address).string(), target.string()});
    EXPECT_EQ(same.exit_code, 0) << same.out << same.err;
    EXPECT_FALSE(fs::exists(folder.parent_path() / "x"));

    // Cancelled: nothing.
    prompt->expectSaveFile(wxString());
    press(p->saveButton);
    EXPECT_EQ(state(p), complete);

    // Onto the cached file itself, by its path, another spelling of it, a
    // symbolic and a hard link: refused, the cached file whole.
    fs::path const cached = http::localname(address).string();
    std::string const bytes = slurp(cached);
    ASSERT_EQ(bytes.size(), 70000u);
    fs::create_symlink(cached, folder / "link");
    fs::create_hard_link(cached, folder / "hard");
    for (fs::path const& same : {cached, cached.parent_path() / "." / cached.filename(), folder / "link",
                                 folder / "hard"}) {
        SCOPED_TRACE(same.string());
        prompt->expectSaveFile(wxString::FromUTF8(same.string()));
        prompt->expect("Error", wxOK,
                       "That file is the downloaded copy itself. Choose another file to save to.");
        press(p->saveButton);
        EXPECT_EQ(slurp(cached), bytes);
        EXPECT_EQ(state(p), complete);
    }

    // Into a folder that does not exist: the box, the failure shown, the
    // cached file kept; the next reading of the state shows it again.
    fs::path const nowhere = folder / "none" / "x";
    prompt->expectSaveFile(wxString::FromUTF8(nowhere.string()));
    prompt->expect("Error", wxOK);
    press(p->saveButton);
    EXPECT_EQ(prompt->boxes.back().icon, wxICON_ERROR);
    EXPECT_EQ(str(prompt->boxes.back().text).rfind("The file could not be saved as " + nowhere.string() + " (", 0), 0u)
        << str(prompt->boxes.back().text);
    EXPECT_NE(str(prompt->boxes.back().text).find("The downloaded copy is kept."), std::string::npos);
    EXPECT_EQ(state(p), "Save failed | &View+ &Save...+ Re-&Download...+");
    EXPECT_EQ(slurp(cached), bytes);
    dataChanged();
    EXPECT_EQ(state(p), complete);

    // The names proposed: no "/", no NUL, no leading dots.
    for (auto const& [name, proposed] : std::vector<std::pair<std::string, std::string>>{
             {"../x", "x"}, {"a/b/c.txt", "abc.txt"}, {"..hidden", "hidden"}, {".", ""},
             {std::string("nul\0byte", 8), "nulbyte"}, {"plain name.pdf", "plain name.pdf"}, {"a.b.", "a.b."}}) {
        EXPECT_EQ(viewfile_t::saveName(velmora::u8string(name)).string(), proposed) << name;
    }
}

TEST_F(GuiViewFiles, ViewHandsTheCachedPathToTheLauncherAfterTheWarning) {
    std::string const address = url("viewed");
    fs::path const record = profile->dir.path() / "launched.txt";
    fs::path const script = profile->dir.path() / "launcher.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    cfg->launcher(velmora::u8string(script.string()));

    viewfile_t* p = showFile(fileId, "viewed.txt", address);
    ASSERT_TRUE(p);
    press(p->downloadButton);
    ASSERT_TRUE(reaches(p, complete)) << state(p);
    std::string const cached = http::localname(address).string();

    // Cancelled: nothing launched.
    warningAnswer = false;
    press(p->viewButton);
    EXPECT_EQ(warned, std::vector<std::string>{"cannotChangeFileAttachment"});
    // Accepted: the launcher gets the cache path as its one argument.
    warningAnswer = true;
    press(p->viewButton);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fs::exists(record) && !slurp(record).empty(); }, 10s));
    EXPECT_EQ(slurp(record), "1\n" + cached + "\n");
    // Switched off: no question.
    warning::cannotChangeFileAttachment()->disabled = true;
    press(p->viewButton);
    EXPECT_EQ(warned.size(), 2u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return slurp(record) == "1\n" + cached + "\n1\n" + cached + "\n"; }, 10s))
        << slurp(record);
    // A launcher that cannot start: the box.
    cfg->launcher(velmora::u8string((profile->dir.path() / "no-such-launcher").string()));
    prompt->expect("Error", wxOK, "Failed to launch associated program.");
    press(p->viewButton);
}

TEST_F(GuiViewFiles, PhotoViewerIsTheFileViewerOverThePhotoRecord) {
    std::string const address = url("photo.jpg");
    auto* p = dynamic_cast<viewphoto_t*>(
        showFile("00000000-0000-4000-8000-00000000f201", "photo.jpg", address, zuzedozav::type::foto));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetClassInfo()->GetClassName(), wxString("viewphoto_t"));
    EXPECT_EQ(str(p->viewButton->GetToolTipText()), "Launch associated external program for this file type");
    EXPECT_EQ(str(p->saveButton->GetToolTipText()), "Save this file locally");
    EXPECT_EQ(state(p), notDownloaded);
    shot(wxGetTopLevelParent(p), "photo-not-downloaded");
    press(p->downloadButton);
    ASSERT_TRUE(reaches(p, complete)) << state(p);
    shot(wxGetTopLevelParent(p), "photo-complete");
    cfg->launcher(velmora::u8string("/bin/true"));
    press(p->viewButton);
    EXPECT_EQ(warned, std::vector<std::string>{"cannotChangePhotoAttachment"});

    // Each viewer takes its own record only.
    zuzedozav::typedata::file_t::data_t fileRecord;
    zuzedozav::typedata::photo_t::data_t photoRecord;
    EXPECT_THROW(p->fill(zuzedozav::uuid_t(), fileRecord, nullptr), std::bad_cast);
    viewfile_t* f = showFile(fileId, "f", url("f"));
    ASSERT_TRUE(f);
    EXPECT_THROW(f->fill(zuzedozav::uuid_t(), photoRecord, nullptr), std::bad_cast);
}

// Addresses the service does not serve are never fetched: the box says so.
TEST_F(GuiViewFiles, AnAddressOutsideTheServiceIsNotDownloaded) {
    viewfile_t* p = showFile(fileId, "elsewhere", "http://127.0.0.1:9/files/x");
    ASSERT_TRUE(p);
    prompt->expect("Error", wxOK, "This file cannot be downloaded: its address is not the service's.");
    press(p->downloadButton);
    EXPECT_EQ(state(p), notDownloaded);
}

// The viewer goes while its download is under way; the completion's
// dataChanged finds no viewer (ASan watches).
TEST_F(GuiViewFiles, AViewerDestroyedWhileItsDownloadEndsGetsNoMessage) {
    std::string const address = url("late", "?size=1000&delay=2");
    viewfile_t* p = showFile(fileId, "late", address);
    ASSERT_TRUE(p);
    press(p->downloadButton);
    EXPECT_EQ(state(p), queued);
    int const before = fired;
    closeAll();
    // The record leaves the queue a moment before the signal fires.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired > before; }, 20s));
    EXPECT_FALSE(db->inBackgroundDownloadQueue(address));
    settle(300ms);
    EXPECT_TRUE(fs::exists(http::localname(address).string()));
}
