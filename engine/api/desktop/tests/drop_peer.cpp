// The drop target of the real drag test: a bare X window that speaks the
// drag-and-drop protocol itself, so that it sees what a drag offers and asks
// for data as any program may, and writes down what it met:
//
//   drop_peer <out file>
//
// "offered <type>" for each type the drag offers; at the drop, "text <answer>
// <answer>" for requests of the data as text and as UTF-8 text ("refused",
// or the text given),
// "uri-list <lines>" for the file drop, then "dropped"; "left" when the drag
// leaves without a drop. The window takes the title "drop-target" once it is
// drawn and "drop-target entered" once it has accepted the drag.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/wait.h"

namespace {

constexpr std::uint32_t kProtocolVersion = 5;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Drop_Target {
 public:
  explicit Drop_Target(const std::string& out) : out_(out) {}
  // The last message (the drop finished) reaches the server before the
  // connection closes.
  ~Drop_Target() {
    if (connection_ == nullptr) return;
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
  }

  bool Open() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 320, 20, 240, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                        &kProtocolVersion);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    return true;
  }

  // Answers the drag until it drops or leaves.
  void Run() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const Reply<xcb_generic_event_t> held(event, &std::free);
      const auto type = static_cast<std::uint8_t>(event->response_type & ~0x80);
      if (type == XCB_EXPOSE && !titled_) {
        titled_ = true;
        Title("drop-target");
      } else if (type == XCB_CLIENT_MESSAGE && Message(*reinterpret_cast<xcb_client_message_event_t*>(event))) {
        return;
      }
    }
  }

 private:
  xcb_atom_t Atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
  }

  std::string Atom_Name(xcb_atom_t atom) {
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr), &std::free);
    return reply ? std::string(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get())) : "";
  }

  void Title(const std::string& title) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_flush(connection_);
  }

  void Send(xcb_window_t to, xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d4) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.window = to;
    message.type = type;
    message.format = 32;
    message.data.data32[0] = window_;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[4] = d4;
    xcb_send_event(connection_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  // The drag's types: the three of the enter message, or its whole list.
  void Read_Offered(const xcb_client_message_event_t& enter) {
    std::vector<xcb_atom_t> types;
    if ((enter.data.data32[1] & 1) != 0) {
      const Reply<xcb_get_property_reply_t> list(
          xcb_get_property_reply(connection_,
                                 xcb_get_property(connection_, 0, enter.data.data32[0], Atom("XdndTypeList"),
                                                  XCB_ATOM_ATOM, 0, 256),
                                 nullptr),
          &std::free);
      if (list) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
        types.assign(atoms, atoms + xcb_get_property_value_length(list.get()) / 4);
      }
    } else {
      for (int k = 2; k < 5; ++k)
        if (enter.data.data32[k] != XCB_NONE) types.push_back(enter.data.data32[k]);
    }
    for (const xcb_atom_t type : types) out_ << "offered " << Atom_Name(type) << "\n";
  }

  // The drag's data as `type`, asked as a drop target asks at the drop;
  // "refused" when the source gives none.
  std::string Ask(const char* type, xcb_timestamp_t time) {
    const xcb_atom_t property = Atom("BREV_DROPPED");
    xcb_convert_selection(connection_, window_, Atom("XdndSelection"), Atom(type), property, time);
    xcb_flush(connection_);
    std::string answer = "no answer";
    brev::testsupport::WaitUntil(
        [&] {
          for (xcb_generic_event_t* event; (event = xcb_poll_for_event(connection_)) != nullptr;) {
            const Reply<xcb_generic_event_t> held(event, &std::free);
            if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) continue;
            const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify.property == XCB_NONE) {
              answer = "refused";
              return true;
            }
            const Reply<xcb_get_property_reply_t> data(
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY,
                                                        0, 65536),
                                       nullptr),
                &std::free);
            answer = data ? std::string(static_cast<const char*>(xcb_get_property_value(data.get())),
                                        static_cast<std::size_t>(xcb_get_property_value_length(data.get())))
                          : "refused";
            return true;
          }
          return false;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(20));
    return answer;
  }

  static std::string Escaped(std::string text) {
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, "\\r\\n");
    return text;
  }

  // True once the drag has dropped or left.
  bool Message(const xcb_client_message_event_t& message) {
    const xcb_window_t source = message.data.data32[0];
    if (message.type == Atom("XdndEnter")) {
      Read_Offered(message);
    } else if (message.type == Atom("XdndPosition")) {
      // Accepted anywhere in the window, with the copy action.
      Send(source, Atom("XdndStatus"), 1, 0, Atom("XdndActionCopy"));
      if (!entered_) {
        entered_ = true;
        Title("drop-target entered");
      }
    } else if (message.type == Atom("XdndLeave")) {
      out_ << "left\n";
      out_.flush();
      return true;
    } else if (message.type == Atom("XdndDrop")) {
      const xcb_timestamp_t time = message.data.data32[2];
      out_ << "text " << Escaped(Ask("text/plain", time)) << " " << Escaped(Ask("UTF8_STRING", time)) << "\n";
      out_ << "uri-list " << Escaped(Ask("text/uri-list", time)) << "\n";
      out_ << "dropped\n";
      out_.flush();
      Send(source, Atom("XdndFinished"), 1, Atom("XdndActionCopy"), 0);
      return true;
    }
    return false;
  }

  std::ofstream out_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  bool titled_ = false;
  bool entered_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Drop_Target target(argv[1]);
  if (!target.Open()) return 1;
  target.Run();
  return 0;
}
