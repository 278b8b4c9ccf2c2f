// The plug-in's fixed texts: its own file and extension name, the request and
// reply words of the viewer link, the debug files and the viewer URL ends.
#pragma once

#include "viewerlink/viewer_link.h"

namespace brev::fennick {

inline constexpr const char* PluginFileName = viewerlink::kPluginFileName.data();
inline constexpr const char* ExtensionName = viewerlink::kExtensionName.data();
inline constexpr const char* CmdShowHits = viewerlink::kCmdShowHits.data();
inline constexpr const char* CmdNavHit = viewerlink::kCmdNavHit.data();
inline constexpr const char* CmdPrint = viewerlink::kCmdPrint.data();
inline constexpr const char* CmdCopyText = viewerlink::kCmdCopyText.data();
inline constexpr const char* CmdRemove = viewerlink::kCmdRemove.data();
inline constexpr const char* ReplyError = viewerlink::kReplyError.data();
inline constexpr const char* ReplySuccess = viewerlink::kReplySuccess.data();
inline constexpr const char* TextTrue = viewerlink::kTextTrue.data();
inline constexpr const char* TextFalse = viewerlink::kTextFalse.data();
// Debug files: names inside the user's private settings folder (debug_log.h).
inline constexpr const char* DebugLogFile = "FENNICK.TXT";
inline constexpr const char* DebugMarkerFile = "TARQPDF.DBG";
inline constexpr const char* ViewerUrlPrefix = viewerlink::kViewerUrlPrefix.data();
inline constexpr const char* ViewerUrlSuffix = viewerlink::kViewerUrlSuffix.data();

inline constexpr char LinkSeparator = viewerlink::kSeparator;
inline constexpr const char* AboutMenuName = "AboutExtensions";
inline constexpr const char* AboutItemName = "TARQ:About";
inline constexpr const char* AboutItemTitle = "About FENNICK...";
inline constexpr const char* SelectionTypeText = "Text";
inline constexpr const char* HighlightAtomName = "xml";

}  // namespace brev::fennick
