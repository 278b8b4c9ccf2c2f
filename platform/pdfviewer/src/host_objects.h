// The objects behind the host's handles, apart from documents
// (viewer_document.h). They live on the main thread; the handle table is
// what other threads may consult.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"

class QAction;
class QMenu;

namespace brev::pdfviewer {

class ViewerDocument;

struct Extension {
  static constexpr Kind kKind = Kind::Extension;
  std::string file;
  void* library = nullptr;  // dlopen handle
  abi::HandshakeData handshake{};
  abi::Handle handle = 0;
};

struct Callback {
  static constexpr Kind kKind = Kind::Callback;
  abi::Handle extension = 0;
  void* procedure = nullptr;
  abi::Handle handle = 0;
};

struct NotificationRegistration {
  std::int32_t notification = 0;
  abi::Handle extension = 0;
  abi::Handle callback = 0;
  void* client = nullptr;
};

struct Menu;

struct MenuItem {
  static constexpr Kind kKind = Kind::MenuItem;
  std::string title;
  std::string name;
  abi::Handle extension = 0;
  abi::Handle callback = 0;  // execute procedure
  void* client = nullptr;
  Menu* menu = nullptr;      // the menu it was added to
  QAction* action = nullptr;
  abi::Handle handle = 0;
};

struct Menu {
  static constexpr Kind kKind = Kind::Menu;
  std::string name;
  QMenu* widget = nullptr;
  std::vector<MenuItem*> items;
  abi::Handle handle = 0;
};

struct MenuBar {
  static constexpr Kind kKind = Kind::MenuBar;
  std::vector<std::unique_ptr<Menu>> menus;
  abi::Handle handle = 0;
};

// A page acquired through PDModel 84, or the one a page view shows.
struct Page {
  static constexpr Kind kKind = Kind::Page;
  abi::Handle handle = 0;
  abi::Handle document = 0;  // the PDF document's handle
  std::int32_t number = 0;
};

struct WordFinder;

struct Word {
  static constexpr Kind kKind = Kind::Word;
  WordFinder* finder = nullptr;
  std::int32_t page = 0;
  std::int32_t index = 0;
};

struct WordFinder {
  static constexpr Kind kKind = Kind::WordFinder;
  abi::Handle handle = 0;
  abi::Handle document = 0;  // the PDF document's handle
  std::int32_t last_page = -1;
  // The word handles of each acquired page, by word index.
  std::vector<std::pair<std::int32_t, std::vector<abi::Handle>>> acquired;
  std::vector<std::unique_ptr<Word>> words;
};

}  // namespace brev::pdfviewer
