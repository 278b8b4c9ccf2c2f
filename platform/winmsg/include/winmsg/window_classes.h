// Window classes of this process: a named window procedure that windows are
// made from, with a creation record handed to the procedure as the window is
// made, and the replacing of a window's procedure (subclassing).
//
// A library that draws windows registers its class when it is loaded; the
// program then makes windows of the class by its name. Class names compare
// without regard to case. A class's procedure serves every window of the
// class and tells them apart by the message's window handle.
#pragma once

#include <string>
#include <string_view>

#include "winmsg/winmsg.h"

namespace brev::winmsg {

struct WindowClass {
  std::string name;
  WindowProc proc;
};

// False when the name is empty, has no procedure or is taken.
bool RegisterClass(WindowClass window_class);
// Windows made from the class keep its procedure. False when not registered.
bool UnregisterClass(std::string_view name);
bool IsClassRegistered(std::string_view name);

// Makes a window of a registered class. Its procedure first gets WM_CREATE
// with lParam = creation_record (the maker's memory, read during the call
// only); an answer of -1 destroys the window again. 0 when the class is not
// registered, the window can't be made or its procedure refused it.
// DestroyWindow later sends such a window WM_DESTROY before it goes.
HWND CreateWindow(std::string_view class_name, std::string_view caption, HWND parent, const void* creation_record);

// Gives a window of this process a new procedure and returns the one it
// had, which the new procedure calls through CallWindowProc for what it
// leaves alone. An empty procedure when the window is not this process's.
WindowProc SubclassWindow(HWND hwnd, WindowProc proc);
// The previous procedure of a subclassed window; DefWindowProc when it had none.
intptr_t CallWindowProc(const WindowProc& previous, const Message& message);

}  // namespace brev::winmsg
