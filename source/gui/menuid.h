// The numeric ids of internal messages and menu commands, shared by every
// window: a message and a menu command arrive alike, as a menu-command event
// with the id, and a window's event table maps the id to its handler.
#pragma once

namespace menuid {

enum type_t : int {
    titleBar = 0,
    statusBar = 1,
    dataChanged = 2,
    alertsChanged = 3,
    alertsNew = 4,
    quickSearchShown = 5,
    quickSearchHidden = 6,
    quickSearchChanged = 7,
    focusItemChanged = 8,
    afterNavigation = 9,
    wizardStep1 = 10,
    wizardStep2 = 11,
    wizardStep3 = 12,
    wizardStep4 = 13,
    initialAuthorization = 14,
    logLinePending = 15,  // reserved: the log window's own message

    // Menu commands. Exit and About use the toolkit's stock ids.
    authorize = 16,
    deauthorize = 17,
    workOffline = 18,
    options = 20,
    viewHome = 21,
    viewAll = 22,
    viewUnfiled = 23,
    viewAlerts = 24,
    sync = 25,
    stopSync = 26,
    notebookNew = 27,
    notebookDelete = 28,
    notebookSettings = 29,
    notebookToTags = 30,
    tagsToNotebook = 31,
    importFromTags = 32,
    notebookArchive = 33,
    notebookRestore = 34,
    itemNew = 35,
    itemView = 36,
    itemEdit = 37,
    itemRemove = 38,
    itemShred = 39,
    itemToggleComplete = 40,
    itemFlag = 41,
    itemNotebooks = 42,
    itemTags = 43,
    itemAttachments = 44,
    // The content list's debugging text, short and full; no menu entry sends
    // them.
    itemDebugInfo = 45,
    itemDebugInfoFull = 46,
    toggleLog = 48,
    updateCheck = 49,

    // The note formatting toolbar's buttons.
    noteBold = 50,
    noteItalic = 51,
    noteUnderline = 52,
    noteAlignLeft = 53,
    noteAlignCenter = 54,
    noteAlignRight = 55,
    noteNumberedList = 56,
    noteBulletList = 57,
    noteLink = 58,
    noteUnlink = 59,
    noteImage = 60,
    // The attachments editor's "&New..." menu (a note has no entry).
    attachmentNewNote = 61,
    attachmentNewLink = 62,
    attachmentNewVideo = 63,
    attachmentNewPhoto = 64,
    attachmentNewFile = 65,
    // The contact-information panel's "&New..." pop-up menu.
    contactNewAddress = 66,
    contactNewEmail = 67,
    contactNewIM = 68,
    contactNewPhone = 69,
    contactNewWebsite = 70,
};

}  // namespace menuid
