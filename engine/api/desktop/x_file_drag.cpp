#include "engine/api/desktop/x_file_drag.h"

#include <xcb/xcb.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/desktop/drop_targets.h"
#include "engine/query/stores/file_drop.h"

namespace brev::engine {
namespace {

constexpr std::uint32_t kProtocolVersion = 5;
// After the drop, how long the target may take over the data; before it,
// how long a target may take to answer the last position.
constexpr std::chrono::seconds kTakeOverLimit{30};
constexpr std::chrono::seconds kAnswerLimit{5};
// How long the pointer may stay held elsewhere before the drag gives up.
constexpr std::chrono::seconds kGrabLimit{2};
constexpr xcb_keysym_t kEscapeKeysym = 0xFF1B;
// The desktop's default drag cursors, glyphs of its cursor font.
constexpr std::uint16_t kNoDropGlyph = 24;  // a circle
constexpr std::uint16_t kCopyGlyph = 60;    // a hand

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Held(T* reply) {
  return Reply<T>(reply, &std::free);
}

std::uint32_t Key_State(std::uint16_t mask) {
  std::uint32_t state = 0;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_1) state |= drop::kLeftButton;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_2) state |= drop::kMiddleButton;
  if (mask & XCB_KEY_BUT_MASK_BUTTON_3) state |= drop::kRightButton;
  if (mask & XCB_KEY_BUT_MASK_SHIFT) state |= drop::kShiftKey;
  if (mask & XCB_KEY_BUT_MASK_CONTROL) state |= drop::kControlKey;
  if (mask & XCB_KEY_BUT_MASK_MOD_1) state |= drop::kAltKey;
  return state;
}

// The state mask once a button event has been taken in: the event carries
// the state from before it.
std::uint16_t Mask_After(const xcb_button_press_event_t& event, bool pressed) {
  if (event.detail < 1 || event.detail > 3) return event.state;
  const auto button = static_cast<std::uint16_t>(XCB_KEY_BUT_MASK_BUTTON_1 << (event.detail - 1));
  return pressed ? event.state | button : event.state & static_cast<std::uint16_t>(~button);
}

// The window that takes drops under a point, where its messages go, and the
// protocol version both sides speak.
struct Target {
  xcb_window_t window = XCB_NONE;
  xcb_window_t messages_to = XCB_NONE;
  std::uint32_t version = kProtocolVersion;
};

class X_Drag {
 public:
  explicit X_Drag(const Ombrel_Drag_Objects& objects) : objects_(objects) {}
  // What was sent last (a leave, a status answer) reaches the server before
  // the connection closes: a close may otherwise overtake it.
  ~X_Drag() {
    if (connection_ == nullptr) return;
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
  }

  bool Start();
  void Run();

 private:
  enum class Stage { kDragging, kDropped, kEnded };

  xcb_atom_t Atom(const char* name);
  const std::string& Atom_Name(xcb_atom_t atom);
  void Find_Escape_Keys();
  xcb_cursor_t Glyph_Cursor(xcb_font_t font, std::uint16_t glyph);
  bool Take_Pointer_And_Keys();
  std::optional<std::uint32_t> Property_Value(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  Target Target_At(std::int16_t x, std::int16_t y);

  void Handle(const xcb_generic_event_t& event);
  void Ask_Drop_Source(bool escape_pressed, std::uint16_t mask, xcb_timestamp_t time);
  void Move_To(std::int16_t x, std::int16_t y, xcb_timestamp_t time);
  void Send(const Target& to, const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
            std::uint32_t d4);
  void Send_Position();
  void Show_Effect(std::uint32_t effect);
  void Drop_Or_Leave();
  void Leave();
  void Answer_Status(const xcb_client_message_event_t& status);
  void Answer_Request(const xcb_selection_request_event_t& request);
  std::optional<std::string> Data_For(xcb_atom_t target);

  const Ombrel_Drag_Objects& objects_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t window_ = XCB_NONE;  // the drag's own: its messages and its data come from it
  std::map<std::string, xcb_atom_t> atoms_;
  std::map<xcb_atom_t, std::string> atom_names_;
  std::set<xcb_keycode_t> escape_keys_;
  std::vector<xcb_atom_t> offered_;
  xcb_cursor_t no_drop_cursor_ = XCB_NONE;
  xcb_cursor_t copy_cursor_ = XCB_NONE;
  std::optional<std::uint32_t> shown_effect_;

  Stage stage_ = Stage::kDragging;
  Target target_;
  bool accepted_ = false;
  bool awaiting_status_ = false;
  bool drop_on_status_ = false;
  std::optional<std::pair<std::int16_t, std::int16_t>> pending_position_;
  std::int16_t x_ = 0, y_ = 0;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  QTimer limit_;
};

xcb_atom_t X_Drag::Atom(const char* name) {
  const auto known = atoms_.find(name);
  if (known != atoms_.end()) return known->second;
  const auto reply = Held(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  atoms_[name] = atom;
  return atom;
}

const std::string& X_Drag::Atom_Name(xcb_atom_t atom) {
  const auto known = atom_names_.find(atom);
  if (known != atom_names_.end()) return known->second;
  const auto reply = Held(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
  std::string name;
  if (reply) name.assign(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
  return atom_names_[atom] = name;
}

void X_Drag::Find_Escape_Keys() {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const auto mapping = Held(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
  if (!mapping || mapping->keysyms_per_keycode == 0) return;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
  for (int k = 0; k < total; ++k)
    if (keysyms[k] == kEscapeKeysym)
      escape_keys_.insert(static_cast<xcb_keycode_t>(setup->min_keycode + k / mapping->keysyms_per_keycode));
}

xcb_cursor_t X_Drag::Glyph_Cursor(xcb_font_t font, std::uint16_t glyph) {
  const xcb_cursor_t cursor = xcb_generate_id(connection_);
  xcb_create_glyph_cursor(connection_, cursor, font, font, glyph, static_cast<std::uint16_t>(glyph + 1), 0, 0, 0,
                          0xFFFF, 0xFFFF, 0xFFFF);
  return cursor;
}

// The toolkit holds the pointer since the press that began the drag: it
// lets go, and the drag takes pointer and keyboard on its own connection.
bool X_Drag::Take_Pointer_And_Keys() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() == nullptr) continue;
    window->setMouseGrabEnabled(false);
    break;
  }
  constexpr std::uint16_t kPointerEvents =
      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  const auto deadline = std::chrono::steady_clock::now() + kGrabLimit;
  for (;;) {
    const auto grab = Held(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, kPointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         no_drop_cursor_, XCB_CURRENT_TIME),
        nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) break;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Without the keyboard (another program holds it) the drag still runs on
  // the pointer's buttons and the modifiers they carry.
  Held(xcb_grab_keyboard_reply(connection_,
                               xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC),
                               nullptr));
  return true;
}

bool X_Drag::Start() {
  connection_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection_)) return false;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  window_ = xcb_generate_id(connection_);
  xcb_create_window(connection_, 0, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_font_t font = xcb_generate_id(connection_);
  xcb_open_font(connection_, font, 6, "cursor");
  no_drop_cursor_ = Glyph_Cursor(font, kNoDropGlyph);
  copy_cursor_ = Glyph_Cursor(font, kCopyGlyph);
  xcb_close_font(connection_, font);
  Find_Escape_Keys();

  // The formats offered are those the enumerator lists, under the names the
  // desktop knows them by.
  std::uint16_t formats[16] = {};
  const std::int32_t count = objects_.offered_formats(objects_.objects, formats, 16);
  for (std::int32_t k = 0; k < count; ++k)
    for (const std::string& name : x_drop::Targets_Of_Format(formats[k])) {
      const xcb_atom_t atom = Atom(name.c_str());
      if (std::find(offered_.begin(), offered_.end(), atom) == offered_.end()) offered_.push_back(atom);
    }
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(offered_.size()), offered_.data());
  xcb_set_selection_owner(connection_, window_, Atom("XdndSelection"), XCB_CURRENT_TIME);
  if (!Take_Pointer_And_Keys()) return false;

  // The drag may already be over: the button let go before the pointer was
  // taken.
  const auto pointer =
      Held(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
  if (!pointer) return false;
  Ask_Drop_Source(false, pointer->mask, XCB_CURRENT_TIME);
  if (stage_ == Stage::kDragging) Move_To(pointer->root_x, pointer->root_y, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  return true;
}

std::optional<std::uint32_t> X_Drag::Property_Value(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const auto reply = Held(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), nullptr));
  if (!reply || reply->type == XCB_NONE || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

// The first window from the top down under the point that says it takes
// drops.
Target X_Drag::Target_At(std::int16_t x, std::int16_t y) {
  xcb_window_t window = root_;
  for (int depth = 0; depth < 64; ++depth) {
    const auto below = Held(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, root_, window, x, y), nullptr));
    if (!below || below->child == XCB_NONE) break;
    window = below->child;
    if (const auto version = Property_Value(window, Atom("XdndAware"), XCB_ATOM_ATOM)) {
      Target found;
      found.window = window;
      found.version = std::min(*version, kProtocolVersion);
      found.messages_to = Property_Value(window, Atom("XdndProxy"), XCB_ATOM_WINDOW).value_or(window);
      return found;
    }
  }
  return {};
}

void X_Drag::Send(const Target& to, const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                  std::uint32_t d4) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to.window;
  message.type = Atom(type);
  message.data.data32[0] = window_;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  message.data.data32[3] = d3;
  message.data.data32[4] = d4;
  xcb_send_event(connection_, 0, to.messages_to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// A position goes out once the target has answered the one before.
void X_Drag::Send_Position() {
  if (awaiting_status_) {
    pending_position_ = {x_, y_};
    return;
  }
  pending_position_.reset();
  const auto point = static_cast<std::uint32_t>((static_cast<std::uint16_t>(x_) << 16) | static_cast<std::uint16_t>(y_));
  Send(target_, "XdndPosition", 0, point, time_, Atom("XdndActionCopy"));
  awaiting_status_ = true;
}

void X_Drag::Show_Effect(std::uint32_t effect) {
  if (shown_effect_ == effect) return;
  shown_effect_ = effect;
  if (objects_.give_feedback(objects_.objects, effect) != drop::kDefaultCursors) return;
  xcb_change_active_pointer_grab(connection_, effect == drop::kEffectNone ? no_drop_cursor_ : copy_cursor_,
                                 XCB_CURRENT_TIME,
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE);
}

void X_Drag::Move_To(std::int16_t x, std::int16_t y, xcb_timestamp_t time) {
  x_ = x;
  y_ = y;
  if (time != XCB_CURRENT_TIME) time_ = time;
  const Target under = Target_At(x, y);
  if (under.window != target_.window) {
    Leave();
    target_ = under;
    if (target_.window != XCB_NONE) {
      const std::uint32_t more_than_three = offered_.size() > 3 ? 1 : 0;
      std::uint32_t types[3] = {};
      for (std::size_t k = 0; k < offered_.size() && k < 3; ++k) types[k] = offered_[k];
      Send(target_, "XdndEnter", (target_.version << 24) | more_than_three, types[0], types[1], types[2]);
    }
  }
  if (target_.window != XCB_NONE) Send_Position();
  Show_Effect(accepted_ ? drop::kEffectCopy : drop::kEffectNone);
}

void X_Drag::Leave() {
  if (target_.window != XCB_NONE) Send(target_, "XdndLeave", 0, 0, 0, 0);
  target_ = {};
  accepted_ = awaiting_status_ = drop_on_status_ = false;
  pending_position_.reset();
}

// A target that has taken the drag in gets the drop; any other is left.
void X_Drag::Drop_Or_Leave() {
  if (target_.window != XCB_NONE && awaiting_status_) {
    // The drop follows the target's answer to the last position.
    drop_on_status_ = true;
    limit_.start(kAnswerLimit);
    return;
  }
  if (target_.window == XCB_NONE || !accepted_) {
    Leave();
    stage_ = Stage::kEnded;
    return;
  }
  Send(target_, "XdndDrop", 0, time_, 0, 0);
  stage_ = Stage::kDropped;
  // The user goes on while the target takes the data.
  xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  limit_.start(kTakeOverLimit);
}

void X_Drag::Ask_Drop_Source(bool escape_pressed, std::uint16_t mask, xcb_timestamp_t time) {
  if (time != XCB_CURRENT_TIME) time_ = time;
  const std::int32_t answer =
      objects_.query_continue_drag(objects_.objects, escape_pressed ? -1 : 0, Key_State(mask));
  if (answer == drop::kDrop) {
    Drop_Or_Leave();
  } else if (answer == drop::kCancel) {
    Leave();
    stage_ = Stage::kEnded;
  }
}

void X_Drag::Answer_Status(const xcb_client_message_event_t& status) {
  if (status.data.data32[0] != target_.window) return;
  awaiting_status_ = false;
  accepted_ = (status.data.data32[1] & 1) != 0;
  if (drop_on_status_) {
    drop_on_status_ = false;
    limit_.stop();
    Drop_Or_Leave();
    return;
  }
  Show_Effect(accepted_ ? drop::kEffectCopy : drop::kEffectNone);
  if (pending_position_) Send_Position();
}

// The data as a target names it, as the data object serves it; nothing for
// a format the data object refuses.
std::optional<std::string> X_Drag::Data_For(xcb_atom_t target) {
  const std::uint16_t format = x_drop::Format_Of_Target(Atom_Name(target));
  if (objects_.query_get_data(objects_.objects, format, drop::kGlobalMedium) != drop::kOk) return std::nullopt;
  std::int32_t size = 0;
  if (objects_.get_data(objects_.objects, format, drop::kGlobalMedium, nullptr, &size) != drop::kOk || size <= 0)
    return std::nullopt;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
  if (objects_.get_data(objects_.objects, format, drop::kGlobalMedium, block.data(), &size) != drop::kOk)
    return std::nullopt;
  // The file drop is the one format the desktop hands over.
  if (format != drop::kFileDropFormat) return std::nullopt;
  return x_drop::Uri_List(block);
}

void X_Drag::Answer_Request(const xcb_selection_request_event_t& request) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = XCB_NONE;
  // An old requestor names no property: the target is its name.
  const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
  if (request.selection == Atom("XdndSelection") && request.owner == window_) {
    if (request.target == Atom("TARGETS")) {
      std::vector<xcb_atom_t> targets = offered_;
      targets.push_back(Atom("TARGETS"));
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(targets.size()), targets.data());
      notify.property = property;
    } else if (const std::optional<std::string> data = Data_For(request.target)) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          static_cast<std::uint32_t>(data->size()), data->data());
      notify.property = property;
    }
  }
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void X_Drag::Handle(const xcb_generic_event_t& event) {
  const auto type = static_cast<std::uint8_t>(event.response_type & ~0x80);
  if (type == XCB_SELECTION_REQUEST) {
    Answer_Request(reinterpret_cast<const xcb_selection_request_event_t&>(event));
    return;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    // Another program may have put Escape on other keys.
    escape_keys_.clear();
    Find_Escape_Keys();
    return;
  }
  if (type == XCB_CLIENT_MESSAGE) {
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.type == Atom("XdndStatus") && stage_ == Stage::kDragging) Answer_Status(message);
    if (message.type == Atom("XdndFinished") && stage_ == Stage::kDropped &&
        message.data.data32[0] == target_.window)
      stage_ = Stage::kEnded;
    return;
  }
  if (stage_ != Stage::kDragging || drop_on_status_) return;
  switch (type) {
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      Ask_Drop_Source(false, motion.state, motion.time);
      if (stage_ == Stage::kDragging && !drop_on_status_) Move_To(motion.root_x, motion.root_y, motion.time);
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      x_ = button.root_x;
      y_ = button.root_y;
      Ask_Drop_Source(false, Mask_After(button, type == XCB_BUTTON_PRESS), button.time);
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      // A key event carries the modifiers from before it: the state is
      // asked of the server, which has taken the key in.
      const auto now = Held(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
      const std::uint16_t mask = now ? now->mask : key.state;
      Ask_Drop_Source(type == XCB_KEY_PRESS && escape_keys_.count(key.detail) != 0, mask, key.time);
      break;
    }
    default:
      break;
  }
}

void X_Drag::Run() {
  QEventLoop loop;
  QSocketNotifier readable(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  const auto take_in = [&] {
    while (stage_ != Stage::kEnded) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (event == nullptr) {
        // Sending may read in what has come meanwhile, which the socket then
        // no longer shows.
        xcb_flush(connection_);
        event = xcb_poll_for_queued_event(connection_);
        if (event == nullptr) break;
      }
      const auto held = Held(event);
      Handle(*event);
    }
    xcb_flush(connection_);
    if (stage_ == Stage::kEnded || xcb_connection_has_error(connection_)) loop.quit();
  };
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, take_in);
  // A target that does not answer in time: the drag ends without it.
  limit_.setSingleShot(true);
  QObject::connect(&limit_, &QTimer::timeout, &loop, [&] {
    if (stage_ == Stage::kDragging) Leave();
    stage_ = Stage::kEnded;
    loop.quit();
  });
  QTimer::singleShot(0, &loop, take_in);  // what came in while the drag started
  if (stage_ != Stage::kEnded) loop.exec();
  xcb_flush(connection_);
}

}  // namespace

bool Run_X_File_Drag(const Ombrel_Drag_Objects& objects) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  X_Drag drag(objects);
  if (!drag.Start()) return false;
  drag.Run();
  return true;
}

}  // namespace brev::engine
