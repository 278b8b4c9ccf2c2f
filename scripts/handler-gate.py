#!/usr/bin/env python3
"""Lists every place where Qt (or the session's window messages) calls the
programs' code, and holds that each runs its code through the forms
runtime's one gate (platform/forms/include/forms/event_dispatch.h:
RunHandler, RunOwnHandler, Dispatch), so that nothing a handler throws
reaches the event loop, whichever window or handler it came from.

    handler-gate.py SOURCE-ROOT [FOLDER...]

It reads the sources (not the tests) of the folders below, or of the
folders given, for the ways in: an overridden event method of a widget
(`...Event(Q...Event*)`, `event(QEvent*)`, `eventFilter`) with a body, a
signal's connection (`connect`), a timer's or the event loop's call
(`QTimer::singleShot`, `callOnTimeout`, `QMetaObject::invokeMethod`), a
window procedure or message hook of the session's window messages
(`proc = [`, `OnUserMsg(`, `ServeCommandWindow(`) and the scanner's listener (`events = [`). One
whose body calls the gate is inside it. Every other is named in OUTSIDE
below with the reason it needs no gate (it runs the runtime's own code,
which calls no handler, or it reaches the handlers only through a gated
call); the check prints that list on every run.

Exit status 1 when a way in neither calls the gate nor is named in OUTSIDE,
or when an entry of OUTSIDE names no way in any more (or one that calls the
gate now).
"""
import bisect
import os
import re
import sys

FOLDERS = [
    "platform/forms/src", "platform/forms/include", "platform/browser", "platform/scanner/src",
    "platform/winmsg/qt", "platform/imaging", "platform/doccontrol", "platform/formcontrol/src",
    "programcore", "search", "launcher", "searchprogram", "hooks",
]
SKIPPED_FOLDERS = {"tests", "testing", "testsupport", "fuzz"}
GATE = re.compile(r"(?<![\w.])(?:forms::)?(?:RunHandler|RunOwnHandler|Dispatch)\(")

WAYS_IN = [
    ("an event method", re.compile(r"\b(?:\w+Event|event|eventFilter)\s*\(\s*(?:QObject\s*\*\s*\w*\s*,\s*)?Q\w*Event\s*\*")),
    ("a connection", re.compile(r"(?<![\w.>:])(?:QObject::)?connect\(")),
    ("a timer", re.compile(r"\bQTimer::singleShot\(|\bcallOnTimeout\(")),
    ("a queued call", re.compile(r"\bQMetaObject::invokeMethod\(")),
    ("a window procedure", re.compile(r"\bproc\s*=\s*\[")),
    ("a message hook", re.compile(r"\bOnUserMsg\(")),
    ("a command window", re.compile(r"\bServeCommandWindow\(")),
    ("a scanner listener", re.compile(r"\bevents\s*=\s*\[")),
]

# The ways in that stand outside the gate, by file and a text of the line
# that opens them, with the reason.
OUTSIDE = {
    ("platform/forms/src/form.cpp", "QTimer::singleShot(0, this, [this] { KeepInsideMainWindow(); });"):
        "the runtime places the opened child window; its Form_Resize runs through the gate",
    ("platform/forms/src/form.cpp", "QTimer::singleShot(0, &loop, [this] {"):
        "hands a modal form to the test harness's observer (tests only)",
    ("platform/forms/src/form.cpp", "void Form::moveEvent(QMoveEvent* event) {"):
        "keeps the outer rectangle placed; no handler",
    ("platform/forms/src/forms_collection.cpp", "QObject::connect(area_, &QMdiArea::subWindowActivated"):
        "Form_Deactivate and Form_Activate each run through the gate (RaiseDeactivate, RaiseActivate)",
    ("platform/forms/src/focus_validation.cpp", "QTimer::singleShot(0, [] { g_refused_target = nullptr; });"):
        "clears the runtime's mark of a refused focus; no handler",
    ("platform/forms/src/list_controls.cpp", "connect(model(), &QAbstractItemModel::rowsInserted, this,"):
        "fits the combo box's list to its entries; no handler",
    ("platform/forms/src/list_controls.cpp", "connect(model(), &QAbstractItemModel::rowsRemoved"):
        "fits the combo box's list to its entries; no handler",
    ("platform/forms/src/list_controls.cpp", "connect(model(), &QAbstractItemModel::modelReset"):
        "fits the combo box's list to its entries; no handler",
    ("platform/forms/src/list_controls.cpp", "connect(model(), &QAbstractItemModel::dataChanged"):
        "fits the combo box's list to its entries; no handler",
    ("platform/forms/src/list_controls.cpp", "void changeEvent(QEvent* event) override {"):
        "fits the combo box's list to its font; no handler",
    ("platform/forms/src/list_view_widget.h", "void focusInEvent(QFocusEvent* event) override {"):
        "moves the list view's cursor to its first row; GotFocus runs through the gate (ControlEvents)",
    ("platform/forms/src/text_controls.cpp", "void focusInEvent(QFocusEvent* event) override {"):
        "keeps the selection of a box tabbed into; GotFocus runs through the gate (ControlEvents)",
    ("platform/forms/src/caption_button.cpp", "void CaptionButton::paintEvent(QPaintEvent* event) {"):
        "paints the button's caption; no handler",
    ("platform/forms/src/caption_label.cpp", "void CaptionLabel::paintEvent(QPaintEvent* event) {"):
        "paints the label's caption; no handler",
    ("platform/forms/src/drawing_surface.h", "void paintEvent(QPaintEvent* event) override {"):
        "paints what the picture box's code drew; no handler",
    ("platform/forms/src/window_title.cpp", "bool eventFilter(QObject* watched, QEvent* event) override {"):
        "keeps a message box's title shown whole; no handler",
    ("platform/forms/src/access_keys.cpp", "bool eventFilter(QObject* watched, QEvent* event) override {"):
        "gives an access key to its button, whose Click runs through the gate",
    ("platform/forms/src/desktop_ui_services.cpp", "bool eventFilter(QObject* watched, QEvent* event) override {"):
        "hides the print dialog's own file name; no handler",
    ("platform/forms/src/file_dialog.cpp",
     "QObject::connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Fit(view_.isVisible()); });"):
        "fits the file dialog's columns once a folder's entries are there; no handler",
    ("platform/forms/src/file_dialog.cpp", "bool eventFilter(QObject* watched, QEvent* event) override {"):
        "fits the file dialog's columns when its view changes width or it shows; no handler",
    ("platform/forms/src/file_dialog.cpp", "QTimer::singleShot(0, this, [this] { Fit(view_.isVisible()); });"):
        "fits the file dialog's columns once it is laid out; no handler",
    ("platform/forms/src/file_dialog.cpp", "QTimer::singleShot(0, this, [this] { KeepOnScreen(); });"):
        "keeps a widened file dialog's frame on its screen once the window manager framed it; no handler",
    ("platform/forms/src/desktop_ui_services.cpp",
     "connect(printers, &QComboBox::currentIndexChanged, this, [dialog, entry](int chosen) {"):
        "shows the text file printer's own type when it is picked again in the print dialog; no handler",
    ("platform/forms/src/message_window.cpp", "QObject::connect(widget, &QObject::destroyed"):
        "forgets a destroyed control's window handle; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(contents_, &QListWidget::itemClicked, show_listed_topic);"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(contents_, &QListWidget::itemActivated, show_listed_topic);"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(index_, &QListWidget::itemClicked, show_key_word);"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(index_, &QListWidget::itemActivated, show_key_word);"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(keyword_, &QLineEdit::textChanged"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(keyword_, &QLineEdit::returnPressed"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(tabs_, &QTabWidget::currentChanged"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "QObject::connect(topic_, &QTextBrowser::anchorClicked"):
        "the help window's own navigation; no handler",
    ("platform/forms/src/help_window.cpp", "void HelpWindow::keyPressEvent(QKeyEvent* event) {"):
        "the help window's own keys; no handler",
    ("platform/forms/src/help_window.cpp", "bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {"):
        "the help window's own keys; no handler",
    ("platform/winmsg/qt/qt_event_loop.cpp", "QObject::connect(connected.notifier, &QSocketNotifier::activated"):
        "serves the session's window messages: the window procedures and message hooks of the windows "
        "run their code through the gate (each is a way in of its own here)",
    ("platform/scanner/src/scanner.cpp", "QTimer::singleShot(0, [step, next] { (*step)(next + 1); });"):
        "hands the next scan event to the scanner's listener, which runs its window's Scan1_Scan through the gate",
    ("platform/scanner/src/scanner.cpp", "QTimer::singleShot(0, [step] { (*step)(0); });"):
        "hands the first scan event to the scanner's listener, which runs its window's Scan1_Scan through the gate",
    ("platform/browser/src/browser_channel.cpp", "options.proc = [on_open = std::move(on_open)]"):
        "the PDF viewer's channel, in a program of its own that has no forms",
    ("platform/forms/src/message_window.cpp", "options.proc = [&control](const winmsg::Message& message)"):
        "sets a box's text for another program (WM_SETTEXT); its Change runs through the gate",
    ("platform/forms/src/drawing_surface.h", "bool event(QEvent* event) override {"):
        "asks the picture box to draw again when shown or sized; its Paint runs through the gate",
    ("platform/forms/src/form.cpp", "void Form::keyPressEvent(QKeyEvent* event) {"):
        "Form_KeyDown and Form_KeyPress each run through the gate (HandleOwnKey)",
    ("platform/formcontrol/src/test_control.cpp", "if (!winmsg::ServeCommandWindow(kTestControlClass"):
        "the test control, served under the test switch only: the clicks and keys it gives reach the handlers "
        "through the gate",
    ("programcore/form_helpers.cpp", "bool eventFilter(QObject* watched, QEvent* event) override {"):
        "forgets unreachable records at a key or click of the user; no handler",
}


def sources(root, folders):
    for folder in folders:
        top = os.path.join(root, folder)
        for path, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(path, name), root)


def without_comments(text):
    """The text with its comments and string contents blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append('"' + " " * (j - i - 1) + '"')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def body_after(code, start):
    """The braced body that the way in opening at `start` runs: from the
    first "{" after it (before its statement ends) to its closing brace;
    None for a declaration or a connection to a named function."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == ";" and depth <= 0:
            return None
        elif c == "{":
            level = 0
            for j in range(i, len(code)):
                if code[j] == "{":
                    level += 1
                elif code[j] == "}":
                    level -= 1
                    if level == 0:
                        return code[i:j + 1]
            return code[i:]
        i += 1
    return None


def ways_in(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        text = source.read()
    code = without_comments(text)
    lines = text.split("\n")
    offsets = [0]
    for line in code.split("\n"):
        offsets.append(offsets[-1] + len(line) + 1)
    found = []
    for kind, pattern in WAYS_IN:
        for match in pattern.finditer(code):
            line_number = bisect.bisect_right(offsets, match.start()) - 1
            body = body_after(code, match.end())
            if kind == "an event method" and body is None:
                continue  # a declaration; its definition is the way in
            gated = body is not None and GATE.search(body) is not None
            found.append((relative, line_number + 1, lines[line_number].strip(), kind, gated))
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    folders = argv[2:] or FOLDERS
    everything = []
    for relative in sources(root, folders):
        everything.extend(ways_in(root, relative))
    failures = []
    used = set()
    outside = []
    for relative, line_number, line, kind, gated in everything:
        keys = [key for key in OUTSIDE if key[0] == relative and key[1] in line]
        if keys:
            used.update(keys)
            if gated:
                failures.append(f"{relative}:{line_number}: {kind} listed as outside the gate calls it now: {line}")
            else:
                outside.append(f"  {relative}:{line_number}: {kind}: {OUTSIDE[keys[0]]}")
        elif not gated:
            failures.append(f"{relative}:{line_number}: {kind} runs outside the gate "
                            f"(RunHandler, RunOwnHandler, Dispatch): {line}")
    in_folders = [key for key in OUTSIDE if any(key[0].startswith(folder.rstrip("/") + "/") for folder in folders)]
    for key in in_folders:
        if key not in used:
            failures.append(f"{key[0]}: OUTSIDE names a way in that is not there any more: {key[1]}")
    inside = sum(1 for entry in everything if entry[4])
    print(f"{inside} ways in run their handlers through the gate; {len(outside)} stand outside it:")
    print("\n".join(outside))
    if failures:
        print("\nThe handler gate does not hold:\n" + "\n".join("  " + failure for failure in failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
