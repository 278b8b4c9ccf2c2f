/*
 * Plays the source side of the XDND protocol on a private xcb connection, inside a nested Qt event
 * loop. Start sets up the window, the offered names, the selection and the grabs; Run then feeds
 * each event to Handle. Pointer and key events go through AskSource, which may end or drop the
 * drag, and motion goes on to MoveTo, which tells the target. The target's answers and data
 * requests come back as events on the same connection. stage_ decides which events still count,
 * and limit_ bounds the waits for a target.
 */
#include "filedrag/x_file_drag.h"

#include <xcb/xcb.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brev::filedrag {
namespace {

// The highest version spoken; TargetAt lowers it to the target's own where that is smaller.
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

// Takes ownership of a reply or event that xcb allocated with malloc, so it must go back through
// free. A null reply gives an empty holder, which callers test before reading.
template <class T>
Reply<T> Held(T* reply) {
  return Reply<T>(reply, &std::free);
}

HeldKeys KeysHeld(std::uint16_t mask) {
  HeldKeys held;
  held.left_button = (mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
  held.middle_button = (mask & XCB_KEY_BUT_MASK_BUTTON_2) != 0;
  held.right_button = (mask & XCB_KEY_BUT_MASK_BUTTON_3) != 0;
  held.shift = (mask & XCB_KEY_BUT_MASK_SHIFT) != 0;
  held.control = (mask & XCB_KEY_BUT_MASK_CONTROL) != 0;
  held.alt = (mask & XCB_KEY_BUT_MASK_MOD_1) != 0;
  return held;
}

// The state mask once a button event has been taken in: the event carries
// the state from before it.
std::uint16_t MaskAfter(const xcb_button_press_event_t& event, bool pressed) {
  // Only buttons 1 to 3 are tracked; others, such as the wheel's, leave the mask alone. For button
  // 3 the first button's bit moves up by two. Letting go of button 1 when it alone was held
  // therefore gives a mask with no button, which the source can take as the drop.
  if (event.detail < 1 || event.detail > 3) return event.state;
  const auto button = static_cast<std::uint16_t>(XCB_KEY_BUT_MASK_BUTTON_1 << (event.detail - 1));
  return pressed ? event.state | button : event.state & static_cast<std::uint16_t>(~button);
}

// The window that takes drops under a point, where its messages go, and the
// protocol version both sides speak.
struct Target {
  // XCB_NONE stands for no target under the pointer.
  xcb_window_t window = XCB_NONE;
  // Differs from window when the target names a proxy; the messages still speak of window.
  xcb_window_t messages_to = XCB_NONE;
  std::uint32_t version = kProtocolVersion;
};

// One drag from start to end; the object is not reused. Start must have succeeded before Run is
// called, and the source must outlive the object, which keeps only a reference to it.
class XDrag {
 public:
  explicit XDrag(DragSource& source) : source_(source) {}
  // What was sent last (a leave, a status answer) reaches the server before
  // the connection closes: a close may otherwise overtake it.
  ~XDrag() {
    if (connection_ == nullptr) return;
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
  }

  bool Start();
  void Run();

 private:
  // Moves only forward: from dragging to ended directly when cancelled or refused, or by way of
  // dropped while the target fetches the data.
  enum class Stage { kDragging, kDropped, kEnded };

  xcb_atom_t Atom(const char* name);
  const std::string& AtomName(xcb_atom_t atom);
  void FindEscapeKeys();
  xcb_cursor_t GlyphCursor(xcb_font_t font, std::uint16_t glyph);
  bool TakePointerAndKeys();
  std::optional<std::uint32_t> PropertyValue(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  Target TargetAt(std::int16_t x, std::int16_t y);

  void Handle(const xcb_generic_event_t& event);
  void AskSource(bool escape_pressed, std::uint16_t mask, xcb_timestamp_t time);
  void MoveTo(std::int16_t x, std::int16_t y, xcb_timestamp_t time);
  void Send(const Target& to, const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
            std::uint32_t d4);
  void SendPosition();
  void ShowEffect(bool copies);
  void DropOrLeave();
  void Leave();
  void AnswerStatus(const xcb_client_message_event_t& status);
  void AnswerRequest(const xcb_selection_request_event_t& request);

  DragSource& source_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t window_ = XCB_NONE;  // the drag's own: its messages and its data come from it
  // Atoms by name and names by atom, kept because each lookup is a round trip to the server.
  std::map<std::string, xcb_atom_t> atoms_;
  std::map<xcb_atom_t, std::string> atom_names_;
  // Keycodes, not keysyms: key events carry only the former. More than one key may give Escape.
  std::set<xcb_keycode_t> escape_keys_;
  // In the source's order, without repeats; the first three also travel in the enter message.
  std::vector<xcb_atom_t> offered_;
  xcb_cursor_t no_drop_cursor_ = XCB_NONE;
  xcb_cursor_t copy_cursor_ = XCB_NONE;
  // The effect last put to the source; empty until the first, so that the first is always put to
  // it.
  std::optional<bool> shown_copies_;

  Stage stage_ = Stage::kDragging;
  // Has been sent an enter message whenever its window is set, and is owed a leave or a drop.
  Target target_;
  // The target's last answer; false again as soon as the target is left.
  bool accepted_ = false;
  // At most one position is unanswered at a time.
  bool awaiting_status_ = false;
  // The source has asked for the drop, but the answer to the last position is still due.
  bool drop_on_status_ = false;
  // Serves as a mark that the pointer moved meanwhile; the position sent later is read from x_ and
  // y_.
  std::optional<std::pair<std::int16_t, std::int16_t>> pending_position_;
  std::int16_t x_ = 0, y_ = 0;
  // The last real event time, sent with positions and the drop.
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  // One timer for both waits: the answer before the drop and the data after it.
  QTimer limit_;
};

xcb_atom_t XDrag::Atom(const char* name) {
  const auto known = atoms_.find(name);
  if (known != atoms_.end()) return known->second;
  const auto reply = Held(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
  // A failed lookup is remembered as XCB_NONE too and is not tried again.
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  atoms_[name] = atom;
  return atom;
}

const std::string& XDrag::AtomName(xcb_atom_t atom) {
  const auto known = atom_names_.find(atom);
  if (known != atom_names_.end()) return known->second;
  const auto reply = Held(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
  std::string name;
  if (reply) name.assign(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
  // The reference stays good while other names are added, since a map does not move its entries.
  // An atom the server cannot name gives an empty string.
  return atom_names_[atom] = name;
}

void XDrag::FindEscapeKeys() {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const auto mapping = Held(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
  if (!mapping || mapping->keysyms_per_keycode == 0) return;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
  // The table holds a fixed number of keysyms for each keycode in turn. With a lowest keycode of 8
  // and 7 keysyms each, index 8 gives 8 + 8 / 7 = 9, the second key.
  for (int k = 0; k < total; ++k)
    if (keysyms[k] == kEscapeKeysym)
      escape_keys_.insert(static_cast<xcb_keycode_t>(setup->min_keycode + k / mapping->keysyms_per_keycode));
}

xcb_cursor_t XDrag::GlyphCursor(xcb_font_t font, std::uint16_t glyph) {
  const xcb_cursor_t cursor = xcb_generate_id(connection_);
  // In the cursor font each shape is followed by its mask, so glyph 24 takes 25 as its mask. The
  // colours are a black shape on white.
  xcb_create_glyph_cursor(connection_, cursor, font, font, glyph, static_cast<std::uint16_t>(glyph + 1), 0, 0, 0,
                          0xFFFF, 0xFFFF, 0xFFFF);
  return cursor;
}

// The toolkit holds the pointer since the press that began the drag: it
// lets go, and the drag takes pointer and keyboard on its own connection.
bool XDrag::TakePointerAndKeys() {
  // The first window that has a platform window is enough to make the toolkit let go.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() == nullptr) continue;
    window->setMouseGrabEnabled(false);
    break;
  }
  constexpr std::uint16_t kPointerEvents =
      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  const auto deadline = std::chrono::steady_clock::now() + kGrabLimit;
  // A grab fails while another client holds the pointer, and the toolkit's release travels on a
  // different connection, so its arrival is not ordered with this request. Trying every 10 ms for
  // 2 s makes some 200 attempts at most.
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

bool XDrag::Start() {
  connection_ = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, so the error is asked for; the destructor
  // disconnects it either way.
  if (xcb_connection_has_error(connection_)) return false;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  window_ = xcb_generate_id(connection_);
  // Never mapped: it only gives the drag an identity to own the selection and to receive messages.
  xcb_create_window(connection_, 0, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_font_t font = xcb_generate_id(connection_);
  xcb_open_font(connection_, font, 6, "cursor");
  // Both cursors must exist before the pointer is taken, as the grab already shows the first. They
  // outlive the font, which can be closed at once.
  no_drop_cursor_ = GlyphCursor(font, kNoDropGlyph);
  copy_cursor_ = GlyphCursor(font, kCopyGlyph);
  xcb_close_font(connection_, font);
  FindEscapeKeys();

  // The data is offered under the names its source lists, each once.
  for (const std::string& name : source_.Targets()) {
    const xcb_atom_t atom = Atom(name.c_str());
    if (std::find(offered_.begin(), offered_.end(), atom) == offered_.end()) offered_.push_back(atom);
  }
  // The full list stands on the window before any target hears of the drag, because the enter
  // message has room for only three names.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(offered_.size()), offered_.data());
  xcb_set_selection_owner(connection_, window_, Atom("XdndSelection"), XCB_CURRENT_TIME);
  if (!TakePointerAndKeys()) return false;

  // The drag may already be over: the button let go before the pointer was
  // taken.
  const auto pointer =
      Held(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
  if (!pointer) return false;
  // The source is asked before any target is looked for, so a drop at this point finds none and
  // simply ends the drag.
  AskSource(false, pointer->mask, XCB_CURRENT_TIME);
  if (stage_ == Stage::kDragging) MoveTo(pointer->root_x, pointer->root_y, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  return true;
}

std::optional<std::uint32_t> XDrag::PropertyValue(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const auto reply = Held(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), nullptr));
  // A property of another type comes back with no value, so the length check turns it away like
  // one that is missing or too short.
  if (!reply || reply->type == XCB_NONE || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

// The first window from the top down under the point that says it takes
// drops.
Target XDrag::TargetAt(std::int16_t x, std::int16_t y) {
  xcb_window_t window = root_;
  // Each turn goes one window deeper, from the root to the child under the point. The outermost
  // window with XdndAware wins, the root itself is not tested, and 64 levels bound the walk.
  for (int depth = 0; depth < 64; ++depth) {
    const auto below = Held(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, root_, window, x, y), nullptr));
    if (!below || below->child == XCB_NONE) break;
    window = below->child;
    if (const auto version = PropertyValue(window, Atom("XdndAware"), XCB_ATOM_ATOM)) {
      Target found;
      found.window = window;
      // A target that speaks 4 is addressed with 4, one that speaks 6 with 5.
      found.version = std::min(*version, kProtocolVersion);
      found.messages_to = PropertyValue(window, Atom("XdndProxy"), XCB_ATOM_WINDOW).value_or(window);
      return found;
    }
  }
  return {};
}

void XDrag::Send(const Target& to, const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                  std::uint32_t d4) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to.window;
  message.type = Atom(type);
  // The first word is always the drag's own window, by which the target knows whom to answer.
  message.data.data32[0] = window_;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  message.data.data32[3] = d3;
  message.data.data32[4] = d4;
  xcb_send_event(connection_, 0, to.messages_to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// A position goes out once the target has answered the one before.
void XDrag::SendPosition() {
  // Moves made while an answer is due fold into one: AnswerStatus calls here again and only the
  // newest point goes out. A slow target is thus not flooded.
  if (awaiting_status_) {
    pending_position_ = {x_, y_};
    return;
  }
  pending_position_.reset();
  // x fills the upper 16 bits and y the lower: 300, 200 becomes 300 * 65536 + 200 = 19661000. The
  // cast of y keeps the sign bits of a negative value out of x's half.
  const auto point = static_cast<std::uint32_t>((static_cast<std::uint16_t>(x_) << 16) | static_cast<std::uint16_t>(y_));
  Send(target_, "XdndPosition", 0, point, time_, Atom("XdndActionCopy"));
  awaiting_status_ = true;
}

void XDrag::ShowEffect(bool copies) {
  // The source is asked only when the effect changes, not at every motion.
  if (shown_copies_ == copies) return;
  shown_copies_ = copies;
  if (!source_.ShowsDesktopCursor(copies)) return;
  // The change replaces the grab's event mask as well as its cursor, so the mask of
  // TakePointerAndKeys is repeated; without it, motion and button events would stop.
  xcb_change_active_pointer_grab(connection_, copies ? copy_cursor_ : no_drop_cursor_,
                                 XCB_CURRENT_TIME,
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE);
}

void XDrag::MoveTo(std::int16_t x, std::int16_t y, xcb_timestamp_t time) {
  x_ = x;
  y_ = y;
  if (time != XCB_CURRENT_TIME) time_ = time;
  const Target under = TargetAt(x, y);
  if (under.window != target_.window) {
    // The old target gets its leave before the new one its enter. Leave also clears the answer
    // state, so an acceptance does not carry over to the next window.
    Leave();
    target_ = under;
    if (target_.window != XCB_NONE) {
      const std::uint32_t more_than_three = offered_.size() > 3 ? 1 : 0;
      std::uint32_t types[3] = {};
      for (std::size_t k = 0; k < offered_.size() && k < 3; ++k) types[k] = offered_[k];
      // The top byte holds the version and the lowest bit says that the full list is on the
      // window: version 5 with four names gives 0x05000001. Unused places stay 0.
      Send(target_, "XdndEnter", (target_.version << 24) | more_than_three, types[0], types[1], types[2]);
    }
  }
  // Sent even when the window is unchanged, since the target may accept at one point and refuse at
  // another.
  if (target_.window != XCB_NONE) SendPosition();
  ShowEffect(accepted_);
}

void XDrag::Leave() {
  if (target_.window != XCB_NONE) Send(target_, "XdndLeave", 0, 0, 0, 0);
  target_ = {};
  accepted_ = awaiting_status_ = drop_on_status_ = false;
  pending_position_.reset();
}

// A target that has taken the drag in gets the drop; any other is left.
void XDrag::DropOrLeave() {
  // Handle ignores keys and pointer from here on. AnswerStatus calls this method again with the
  // answer in, and that call drops or leaves; if none comes within 5 s, the timer in Run ends the
  // drag.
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
  // target_ is kept, because XdndFinished is checked against it.
  stage_ = Stage::kDropped;
  // The user goes on while the target takes the data.
  xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  limit_.start(kTakeOverLimit);
}

void XDrag::AskSource(bool escape_pressed, std::uint16_t mask, xcb_timestamp_t time) {
  if (time != XCB_CURRENT_TIME) time_ = time;
  // The callback comes first and its verdict is carried out before returning, so callers must look
  // at stage_ and drop_on_status_ again before they go on.
  const DragStep step = source_.Step(escape_pressed, KeysHeld(mask));
  if (step == DragStep::kDrop) {
    DropOrLeave();
  } else if (step == DragStep::kCancel) {
    Leave();
    stage_ = Stage::kEnded;
  }
}

void XDrag::AnswerStatus(const xcb_client_message_event_t& status) {
  // A late answer from a window already left must not count for the present target.
  if (status.data.data32[0] != target_.window) return;
  awaiting_status_ = false;
  // The lowest bit says whether the target would take a drop here.
  accepted_ = (status.data.data32[1] & 1) != 0;
  if (drop_on_status_) {
    drop_on_status_ = false;
    limit_.stop();
    DropOrLeave();
    return;
  }
  ShowEffect(accepted_);
  if (pending_position_) SendPosition();
}

void XDrag::AnswerRequest(const xcb_selection_request_event_t& request) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  // No property in the notice means refusal. It is filled in only after the data has been written,
  // so every request gets an answer and a granted one finds its data in place.
  notify.property = XCB_NONE;
  // An old requestor names no property: the target is its name.
  const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
  if (request.selection == Atom("XdndSelection") && request.owner == window_) {
    // TARGETS asks which names are on offer and is answered here without the source.
    if (request.target == Atom("TARGETS")) {
      std::vector<xcb_atom_t> targets = offered_;
      targets.push_back(Atom("TARGETS"));
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(targets.size()), targets.data());
      notify.property = property;
    } else if (const std::optional<std::string> data = source_.Data(AtomName(request.target))) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          static_cast<std::uint32_t>(data->size()), data->data());
      notify.property = property;
    }
  }
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void XDrag::Handle(const xcb_generic_event_t& event) {
  // The top bit marks events sent by another client, as XDND messages are; without it they compare
  // equal to the plain types.
  const auto type = static_cast<std::uint8_t>(event.response_type & ~0x80);
  // Answered at any stage before the end, since a target may look at the data while the drag is
  // still over it.
  if (type == XCB_SELECTION_REQUEST) {
    AnswerRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
    return;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    // Another program may have put Escape on other keys.
    escape_keys_.clear();
    FindEscapeKeys();
    return;
  }
  if (type == XCB_CLIENT_MESSAGE) {
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.type == Atom("XdndStatus") && stage_ == Stage::kDragging) AnswerStatus(message);
    if (message.type == Atom("XdndFinished") && stage_ == Stage::kDropped &&
        message.data.data32[0] == target_.window)
      stage_ = Stage::kEnded;
    return;
  }
  // After the drop, or while it waits for an answer, pointer and keys no longer steer the drag.
  if (stage_ != Stage::kDragging || drop_on_status_) return;
  switch (type) {
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      AskSource(false, motion.state, motion.time);
      // The source may just have ended the drag or asked for the drop; moving on would then
      // address a target that is finished with.
      if (stage_ == Stage::kDragging && !drop_on_status_) MoveTo(motion.root_x, motion.root_y, motion.time);
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      x_ = button.root_x;
      y_ = button.root_y;
      AskSource(false, MaskAfter(button, type == XCB_BUTTON_PRESS), button.time);
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      // A key event carries the modifiers from before it: the state is
      // asked of the server, which has taken the key in.
      const auto now = Held(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
      const std::uint16_t mask = now ? now->mask : key.state;
      AskSource(type == XCB_KEY_PRESS && escape_keys_.count(key.detail) != 0, mask, key.time);
      break;
    }
    default:
      break;
  }
}

void XDrag::Run() {
  QEventLoop loop;
  QSocketNotifier readable(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  const auto take_in = [&] {
    // Drains all that has come, because the notifier tells of new bytes on the socket, not of
    // events xcb has already read into its queue.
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
    // Answers written while handling events would otherwise stay in xcb's buffer. A broken
    // connection ends the loop too, as no further event could.
    xcb_flush(connection_);
    if (stage_ == Stage::kEnded || xcb_connection_has_error(connection_)) loop.quit();
  };
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, take_in);
  // A target that does not answer in time: the drag ends without it.
  limit_.setSingleShot(true);
  QObject::connect(&limit_, &QTimer::timeout, &loop, [&] {
    // After a drop no leave is sent, only the wait is given up.
    if (stage_ == Stage::kDragging) Leave();
    stage_ = Stage::kEnded;
    loop.quit();
  });
  // Runs once the loop has started, so its quit takes effect.
  QTimer::singleShot(0, &loop, take_in);  // what came in while the drag started
  if (stage_ != Stage::kEnded) loop.exec();
  xcb_flush(connection_);
}

}  // namespace

// True says that the drag ran to its end, not that anything was dropped: a cancelled drag gives
// true as well.
bool RunXFileDrag(DragSource& source) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  XDrag drag(source);
  if (!drag.Start()) return false;
  drag.Run();
  return true;
}

}  // namespace brev::filedrag
