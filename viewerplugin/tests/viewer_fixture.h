// Tests of the plug-in inside the viewer host, in one process: a private
// session, settings folder and print folder, the host's window offscreen
// with scripted alerts, fixture PDFs opened under viewer URLs, and link
// exchanges with the plug-in's window as the PDF module makes them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "pdf_fixture.h"
#include "pdfviewer/viewer_host.h"
#include "testsupport/temp_dir.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace brev::fennick::testing {

namespace pdfviewer = brev::pdfviewer;
using pdfviewer::abi::Handle;

// Page 0: alpha 0, beta 6, gamma 11, delta 17, epsilon 23; page 1: zeta 0,
// eta 5; page 2: theta 0, iota 6, kappa 11.
inline vendral::testing::Fixture_Pdf Three_Pages() {
  return {{{"alpha beta gamma", "delta epsilon"}, {"zeta eta"}, {"theta iota kappa"}}, {}, {}};
}

// One page of 44 lines "row N text"; the last line is "needle found" far below
// the first screen.
inline vendral::testing::Fixture_Pdf Long_Page() {
  std::vector<std::string> lines;
  for (int i = 0; i < 43; ++i) lines.push_back("row " + std::to_string(i) + " text");
  lines.push_back("needle found");
  return {{lines}, {}, {}};
}

struct Environment {
  ipcstore::testing::PrivateSession session;
  testsupport::TempDir folder;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
  QApplication* app = nullptr;

  std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
};

inline Environment*& Env() {
  static Environment* environment = nullptr;
  return environment;
}

// Once per test program: the session, the host and, through `load`, the plug-in.
inline void Start_Viewer(const std::function<void(const std::string& folder)>& load) {
  auto* environment = new Environment;
  Env() = environment;
  testsupport::RemoveAtExit(environment->session.runtime_dir());
  testsupport::RemoveAtExit(environment->folder.path().string());
  std::filesystem::create_directories(environment->Path("config"));
  std::filesystem::create_directories(environment->Path("print"));
  static int argc = 1;
  static char name[] = "viewer_plugin_test";
  static char* argv[] = {name, nullptr};
  environment->app = new QApplication(argc, argv);
  pdfviewer::Viewer_Window()->show();
  pdfviewer::Set_Scripted_Alerts(true);
  pdfviewer::Set_Print_Folder(environment->Path("print"));
  load(environment->folder.path().string());
}

// The Windows form of a test file's path, as the PDF module holds it.
inline std::string Windows_Path(const std::string& posix) { return paths::ToWindows(posix); }

// Writes the fixture and shows it under its viewer URL; the document's handle.
inline Handle Open_Fixture(const std::string& name, const vendral::testing::Fixture_Pdf& pdf,
                           std::string* windows_path = nullptr) {
  const std::string posix = Env()->Path(name);
  vendral::testing::Write_Fixture_Pdf(posix, pdf);
  const std::string path = Windows_Path(posix);
  if (windows_path) *windows_path = path;
  return pdfviewer::Open_Document(viewerlink::Path_To_Viewer_URL(path), posix);
}

inline void Close_All_Documents() {
  for (Handle document : pdfviewer::Documents()) pdfviewer::Close_Document(document);
}

// One exchange over the link: the request into the transfer area, WM_COPYDATA
// with its length to the link window, the reply's length back.
struct Exchange_Result {
  std::intptr_t count = 0;
  std::string reply;
};
inline Exchange_Result Exchange(const std::string& request) {
  Exchange_Result result;
  auto area = winmsg::SharedMapping::Open(viewerlink::kLinkMappingName);
  const winmsg::HWND window = winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName);
  if (!area || !window) return result;
  const std::size_t length = std::min(request.size(), viewerlink::kTransferAreaSize);
  std::memcpy(area->data(), request.data(), length);
  winmsg::COPYDATASTRUCT data{length, 0, nullptr};
  result.count = winmsg::SendMessage(window, winmsg::WM_COPYDATA, 0, reinterpret_cast<std::intptr_t>(&data));
  if (result.count > 0) result.reply.assign(area->data(), static_cast<std::size_t>(result.count));
  return result;
}
inline std::string Reply(const std::string& request) { return Exchange(request).reply; }

// Processes queued work (print jobs) of the main thread.
inline void Run_Pending_Events() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace brev::fennick::testing
