// zuzedozav::status_t: what the sync thread is doing, as the status bar
// shows it; set by the sync thread and by the service requests it runs.
#pragma once

namespace zuzedozav {

enum status_t : int {
    status_none = 0,           // nothing reported yet
    status_error = 1,          // the last request or round failed; see the error text
    status_offline = 2,        // the program is offline
    status_noauth = 3,         // no access token
    status_completed = 4,      // the last request or sync step succeeded
    status_userinfo = 5,       // updating the user information
    status_syncing = 6,        // a sync step is running
    status_downloading = 7,    // items are arriving, page by page
    status_storing = 8,        // storing new and updated data
    status_themes = 9,         // updating the theme information
    status_interrupted = 10,   // a round was interrupted
    status_shuttingdown = 11,  // the sync thread is being destroyed
};

}  // namespace zuzedozav
