/*
 * Opens a detail window for the current record, unless one with the same caption is already open;
 * that one is raised and null is returned. The connection is lent through NextFormConnection for
 * the length of the call.
 */
#include "app/detail_opener.h"

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/program_state.h"
#include "core/session.h"

namespace brev::app {

namespace {
// Puts NextFormConnection back however the opening ends.
class ConnectionHandOver {
 public:
  explicit ConnectionHandOver(int16_t connection) : kept_(NextFormConnection) { NextFormConnection = connection; }
  ~ConnectionHandOver() { NextFormConnection = kept_; }
  ConnectionHandOver(const ConnectionHandOver&) = delete;
  ConnectionHandOver& operator=(const ConnectionHandOver&) = delete;

 private:
  int16_t kept_;
};
}  // namespace

forms::Form* OpenDetailWindow(const std::string& kind, const std::string& form, int16_t connection,
                              const std::optional<DetailDirInfo>& dir_info) {
  // Must come before isWindowOpen, which takes the database name in the caption from
  // NextFormConnection.
  ConnectionHandOver hand_over(connection);
  if (isWindowOpen(kind)) return nullptr;
  forms::Form& window = NewForm(form);
  if (dir_info) {
    if (auto* receiver = dynamic_cast<AcceptsDirInfo*>(&window))
      receiver->setDirInfo(core::MainConnection, dir_info->folder, dir_info->prefix);
  }
  window.Show();
  return &window;
}

}  // namespace brev::app
