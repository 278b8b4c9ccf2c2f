// The help topics of the search program's windows, by context number: F1 in
// a window, and its Help button where it has one, open the program's help
// file (the installation's ZIREDAR.OVA, which holds the launcher's topics
// too) at its window's topic. Windows of one kind share a topic.
#pragma once

namespace brev::core::help {

inline constexpr int kSearchProgram = 8500;    // the main window; Help > Contents
inline constexpr int kTextSearches = 8501;     // text and phrase searches
inline constexpr int kResultLists = 8502;      // lists of found folders, documents and boxes
inline constexpr int kDetailWindows = 8503;    // a folder, document, box, sender or space in detail
inline constexpr int kNumberLists = 8504;      // number, title and category pick lists; free space
inline constexpr int kAttachments = 8505;      // the attachment list and its dialogs
inline constexpr int kVersions = 8506;         // an attachment's version list
inline constexpr int kInternalViewer = 8507;   // the internal viewer and its Find
inline constexpr int kAttachmentSearch = 8508; // attachments by name and by text
inline constexpr int kExtendedMetadata = 8509; // extended metadata and addressees
inline constexpr int kWorkflow = 8510;         // the to-do list and work flow windows
inline constexpr int kGlobalSearch = 8511;     // the global search and its results

}  // namespace brev::core::help
