// The binary interface between the PDF viewer host and its plug-ins: the
// entry a plug-in exports, the handshake records, the host's function tables
// and the signature of every entry a plug-in may call.
//
// Both sides include this one header, so the entry numbers and signatures
// below are the whole agreement. A table is an array of entries by number;
// an entry the host doesn't offer is null. Every host object a plug-in sees
// is a Handle (0: none); the host checks each one that comes back.
//
// Errors: many host entries report failure by raising an error to the
// innermost exception frame of the calling thread (core entries 2 to 4). A
// plug-in that must survive an entry's failure pushes a frame first:
//
//   abi::ExceptionFrame frame;
//   if (setjmp(frame.jump) == 0) {
//     PushFrame(&frame, abi::Return_To_Frame);  ... calls ...  PopFrame();
//   } else {
//     PopFrame(); code = ErrorCode();
//   }
//
// Outside any frame a failing entry answers 0 instead. Code between setjmp
// and the raise must hold no object with a destructor; neither side does.
#pragma once

#include <csetjmp>
#include <cstdint>

namespace brev::pdfviewer::abi {

using Handle = std::intptr_t;
using Atom = std::uint32_t;  // 0: none
using Fixed = std::int32_t;  // 16.16 fixed point, page points

inline constexpr std::uint32_t kHostVersion = 0x20000;
inline constexpr std::uint32_t kHandshakeVersion = 0x20000;
inline constexpr std::uint32_t kTableVersion = 0x40000;

inline constexpr Fixed Fixed_From_Double(double value) { return static_cast<Fixed>(value * 65536.0); }
inline constexpr double Fixed_To_Double(Fixed value) { return value / 65536.0; }

struct HostTable {
  std::uint32_t version;
  std::uint32_t entry_count;  // entries[0 .. entry_count - 1]
  void* const* entries;
};

// Exception frames. The host keeps a stack of them per thread; a raise stores
// the code in the innermost frame and calls its restore procedure, which
// never returns.
struct ExceptionFrame;
using RestoreProc = void (*)(ExceptionFrame* frame);
struct ExceptionFrame {
  std::jmp_buf jump;
  std::int32_t error;
  ExceptionFrame* outer;
  RestoreProc restore;
};
[[noreturn]] inline void Return_To_Frame(ExceptionFrame* frame) { std::longjmp(frame->jump, 1); }

// Load and handshake.
struct PluginHostData {
  Handle application;
  Handle instance;  // the plug-in file's own instance
};
using GetTableProc = const HostTable* (*)(const char* name, std::uint32_t version);
struct HandshakeRecord {
  std::uint32_t size;
  std::uint32_t handshake_version;
  Handle extension;            // the plug-in's identity in every registration
  const HostTable* core;
  GetTableProc get_table;      // the other tables by name; null for a name or version the host lacks
  Handle handshake;            // set by the plug-in: a callback of its HandshakeProc
};
using SetupProc = std::int32_t (*)(std::uint32_t handshake_version, HandshakeRecord* record);
// The one export of a plug-in file.
inline constexpr const char* kPlugInMainName = "PlugInMain";
using PlugInMainProc = std::int32_t (*)(std::uint32_t host_version, std::uint32_t* handshake_version,
                                        SetupProc* setup, void* host_data);
struct HandshakeData {
  std::uint32_t size;
  Atom extension_name;
  Handle export_tables;   // callbacks of BoolProc
  Handle import_replace;
  Handle init;
  Handle unload;
};
using HandshakeProc = std::int32_t (*)(std::uint32_t handshake_version, HandshakeData* data);
using BoolProc = std::int32_t (*)();

// Procedures the host calls back.
using EnumDocumentsProc = std::int32_t (*)(Handle document, void* client);             // 0 stops
using NotificationProc = void (*)(Handle document, std::int32_t error, void* client);  // document opened
using MenuExecuteProc = void (*)(void* client);

inline constexpr std::int32_t kNotifyDocumentOpened = 4;
inline constexpr std::uint32_t kCopyPermission = 0x10;
inline constexpr std::int32_t kAlertIconInformation = 3;
inline constexpr std::int32_t kMenuPositionLast = 9999;

struct FixedQuad {  // corners top-left, top-right, bottom-left, bottom-right; h then v
  Fixed tl_h, tl_v, tr_h, tr_v, bl_h, bl_v, br_h, br_v;
};
struct FixedRect {
  Fixed left, top, right, bottom;
};
struct DeviceRect {
  std::int32_t left, top, right, bottom;
};

// Entries: each names its number and the type of its procedure.
#define BREV_PDFVIEWER_ENTRY(Name, number_, Result, Params) \
  struct Name {                                            \
    static constexpr std::uint32_t number = number_;       \
    using Proc = Result(*) Params;                         \
  }

namespace core {
BREV_PDFVIEWER_ENTRY(PushFrame, 2, void, (ExceptionFrame * frame, RestoreProc restore));
BREV_PDFVIEWER_ENTRY(PopFrame, 3, void, ());
BREV_PDFVIEWER_ENTRY(ErrorCode, 4, std::int32_t, ());
BREV_PDFVIEWER_ENTRY(NameToAtom, 5, Atom, (const char* name));
BREV_PDFVIEWER_ENTRY(MakeCallback, 8, Handle, (Handle extension, void* procedure));
BREV_PDFVIEWER_ENTRY(DestroyCallback, 9, void, (Handle callback));
inline constexpr std::uint32_t kEntryCount = 10;
}  // namespace core

namespace pdmodel {
BREV_PDFVIEWER_ENTRY(PageCount, 83, std::int32_t, (Handle document));
BREV_PDFVIEWER_ENTRY(AcquirePage, 84, Handle, (Handle document, std::int32_t page));
BREV_PDFVIEWER_ENTRY(CreateWordFinder, 100, Handle,
                     (Handle document, Handle, Handle, Handle, std::int32_t, std::int32_t flags, void* client));
BREV_PDFVIEWER_ENTRY(WordAt, 101, Handle, (Handle finder, std::int32_t index));
BREV_PDFVIEWER_ENTRY(Permissions, 114, std::uint32_t, (Handle document));
BREV_PDFVIEWER_ENTRY(PageNumber, 137, std::int32_t, (Handle page));
BREV_PDFVIEWER_ENTRY(ReleasePage, 138, void, (Handle page));
BREV_PDFVIEWER_ENTRY(AcquireWordList, 231, std::int32_t,
                     (Handle finder, std::int32_t page, Handle* words, void*, void*, std::int32_t* count));
BREV_PDFVIEWER_ENTRY(ReleaseWordList, 233, void, (Handle finder, std::int32_t page));
BREV_PDFVIEWER_ENTRY(DestroyWordFinder, 234, void, (Handle finder));
BREV_PDFVIEWER_ENTRY(WordText, 237, std::int32_t, (Handle word, char* buffer, std::int32_t size));
BREV_PDFVIEWER_ENTRY(WordOffset, 240, std::uint16_t, (Handle word));
BREV_PDFVIEWER_ENTRY(WordQuad, 245, std::int32_t, (Handle word, std::int32_t index, FixedQuad* quad));
inline constexpr std::uint32_t kEntryCount = 246;
}  // namespace pdmodel

namespace acroview {
BREV_PDFVIEWER_ENTRY(Alert, 4, std::int32_t,
                     (std::int32_t icon, const char* message, const char* button1, const char* button2,
                      const char* button3, std::int32_t beep));
BREV_PDFVIEWER_ENTRY(EnumDocuments, 14, void, (Handle callback, void* client));
BREV_PDFVIEWER_ENTRY(MenuBar, 16, Handle, ());
BREV_PDFVIEWER_ENTRY(RegisterNotification, 41, void,
                     (std::int32_t notification, Handle extension, Handle callback, void* client));
BREV_PDFVIEWER_ENTRY(DocumentPdf, 48, Handle, (Handle document));
BREV_PDFVIEWER_ENTRY(DocumentPageView, 49, Handle, (Handle document));
BREV_PDFVIEWER_ENTRY(DocumentWindow, 50, Handle, (Handle document));
BREV_PDFVIEWER_ENTRY(SelectionType, 56, Atom, (Handle document));
BREV_PDFVIEWER_ENTRY(CopySelection, 61, void, (Handle document));
BREV_PDFVIEWER_ENTRY(AcquireMenu, 71, Handle, (Handle menu_bar, const char* name));
BREV_PDFVIEWER_ENTRY(ReleaseMenu, 80, void, (Handle menu));
BREV_PDFVIEWER_ENTRY(AddMenuItem, 89, void, (Handle menu, Handle item, std::int32_t position));
BREV_PDFVIEWER_ENTRY(NewMenuItem, 90, Handle,
                     (const char* title, const char* name, Handle submenu, std::int32_t, std::int32_t,
                      std::int32_t, Handle icon, Handle extension));
BREV_PDFVIEWER_ENTRY(RemoveMenuItem, 93, void, (Handle item));
BREV_PDFVIEWER_ENTRY(SetExecuteProc, 99, void, (Handle item, Handle callback, void* client));
BREV_PDFVIEWER_ENTRY(PageViewPage, 109, Handle, (Handle view));
BREV_PDFVIEWER_ENTRY(GoToPage, 117, void, (Handle view, std::int32_t page));
BREV_PDFVIEWER_ENTRY(ScrollToRect, 120, void,
                     (Handle view, const DeviceRect* rect, std::int32_t, std::int32_t, std::int32_t));
BREV_PDFVIEWER_ENTRY(RectToDevice, 154, void, (Handle view, const FixedRect* rect, DeviceRect* device));
BREV_PDFVIEWER_ENTRY(WindowTitle, 193, std::int32_t, (Handle window, char* buffer, std::int32_t size));
BREV_PDFVIEWER_ENTRY(Highlight, 224, void, (Handle document, Atom kind, const char* text, std::int32_t length));
BREV_PDFVIEWER_ENTRY(PrintDocument, 261, void, (Handle document));
inline constexpr std::uint32_t kEntryCount = 262;
}  // namespace acroview

#undef BREV_PDFVIEWER_ENTRY

// The entry `E` of a table, typed; null when the table lacks it.
template <typename E>
typename E::Proc Entry(const HostTable* table) {
  if (!table || E::number >= table->entry_count) return nullptr;
  return reinterpret_cast<typename E::Proc>(table->entries[E::number]);
}

}  // namespace brev::pdfviewer::abi
