#!/usr/bin/env python3
"""Lists every place where Qt (or the session's window messages) calls the
programs' code, and holds that each runs its code through the forms
runtime's one gate (platform/forms/include/forms/event_dispatch.h:
RunHandler, RunOwnHandler, Dispatch), so that nothing a handler throws
reaches the event loop, whichever window or handler it came from.

    handler-gate.py SOURCE-ROOT [FOLDER...]

It reads the sources (not the tests) of the folders below, or of the
folders given, for the ways in: an overridden event method of a widget (a
definition of `...Event(...)` or `event(...)` whose parameters name one of
Qt's events, `eventFilter`, `nativeEvent`), a signal's connection
(`connect`), a timer's or the event loop's call (`singleShot`,
`callOnTimeout`, `invokeMethod`), a window procedure or message hook of the
session's window messages (`proc =`, `OnUserMsg`, `ServeCommandWindow`) and
the scanner's listener (`.events =`), each by its name whatever scope,
object or alias names it and however it is spaced. A way in whose body calls
the gate is inside it; the body is read as the compiler reads it: the
macros of the file and of the headers read expanded, comments and literals
left out, and a branch that never runs (`#if 0`, `if (false)`, what
follows a `return`) taken out. Every other is named in OUTSIDE below with the reason it needs no gate
(it runs the runtime's own code, which calls no handler, or it reaches the
handlers only through a gated call); the check prints that list on every
run.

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
    "programcore", "search", "launcher", "searchprogram", "hooks", "platform/pdfviewer", "platform/filedrag",
]
SKIPPED_FOLDERS = {"tests", "testing", "testsupport", "fuzz"}
# A call of the gate: forms' own, not a function of another scope that has
# its name.
GATE = re.compile(r"(?<![\w:.])(?:(?:brev::)?forms::)?(?:RunHandler|RunOwnHandler|Dispatch)\s*\(")

# An overridden event method: its name, and the parameters that make it one
# (any names one of Qt's events; eventFilter and nativeEvent by name alone).
EVENT_METHOD = re.compile(r"\b(event|eventFilter|nativeEvent|\w+Event)\s*\(")
EVENT_PARAMETER = re.compile(r"\bQ\w*Event\b")
DEFINITION_BODY = re.compile(r"\s*(?:(?:const|override|final|noexcept|volatile|Q_DECL_OVERRIDE)\b\s*)*\{")

# The other ways in, by their name whatever scope, object or alias names
# them and however they are spaced.
WAYS_IN = [
    ("a connection", re.compile(r"(?<!\w)connect\s*\(")),
    ("a timer", re.compile(r"\b(?:singleShot|callOnTimeout)\s*\(")),
    ("a queued call", re.compile(r"\binvokeMethod\s*\(")),
    ("a window procedure", re.compile(r"\bproc\s*=(?!=|\s*nullptr\b)")),
    ("a message hook", re.compile(r"\bOnUserMsg\s*\(")),
    ("a command window", re.compile(r"\bServeCommandWindow\s*\(")),
    ("a scanner listener", re.compile(r"(?:\.|->)\s*events\s*=(?!=|\s*nullptr\b)")),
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
    ("programcore/record_layer.cpp", "result = g_record_calls.connect(mode, &new_handle);"):
        "the record layer's own call table's connect, which opens a records database; no signal's",
    ("platform/pdfviewer/src/acroview_entries.cpp",
     "QObject::connect(action, &QAction::triggered, [item] { RunMenuItem(item); });"):
        "the PDF viewer, a program with no forms: runs a plug-in's menu procedure, a C entry of the plug-in "
        "interface, whose failures come back as error codes through the plug-in's exception frames",
    ("platform/pdfviewer/src/document_view.cpp", "void paintEvent(QPaintEvent*) override {"):
        "the PDF viewer, a program with no forms: paints the page and its marked words; no handler",
    ("platform/pdfviewer/src/document_view.cpp", "void mousePressEvent(QMouseEvent* event) override {"):
        "the PDF viewer, a program with no forms: notes where a selection begins; no handler",
    ("platform/pdfviewer/src/document_view.cpp", "void mouseReleaseEvent(QMouseEvent* event) override {"):
        "the PDF viewer, a program with no forms: selects the words dragged over; no handler",
    ("platform/pdfviewer/src/document_view.cpp", "void DocumentView::keyPressEvent(QKeyEvent* event) {"):
        "the PDF viewer, a program with no forms: turns the page; no handler",
    ("platform/pdfviewer/src/print_jobs.cpp", "QMetaObject::invokeMethod(application, [document] { Print_Now(document); }"):
        "the PDF viewer, a program with no forms: prints a document a plug-in queued; no handler",
    ("platform/pdfviewer/src/test_control.cpp", "return winmsg::ServeCommandWindow(kTestControlName"):
        "the PDF viewer's test control, served under the test switch only: answers with the viewer's own state",
    ("platform/filedrag/x_file_drag.cpp", "QObject::connect(&readable, &QSocketNotifier::activated, &loop, take_in);"):
        "the file drag's own loop over the X connection, started by a handler inside the gate: it asks the drag "
        "source, the engine's drop objects, whose C entries answer with codes",
    ("platform/filedrag/x_file_drag.cpp", "QObject::connect(&limit_, &QTimer::timeout, &loop, [&] {"):
        "ends the file drag whose target did not answer in time; no handler",
    ("platform/filedrag/x_file_drag.cpp", "QTimer::singleShot(0, &loop, take_in);"):
        "the file drag's first reading of the X connection: as its reading above",
}


def sources(root, folders):
    for folder in folders:
        top = os.path.join(root, folder)
        for path, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(path, name), root)


# Comments, string and character literals (raw strings among them), so that
# what a comment or a message says is not taken for code.
CODE_NOISE = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def blank(text):
    """The text with every character but its line ends made a blank."""
    return re.sub(r"[^\n]", " ", text)


def without_comments(text):
    """The text with its comments and literals blanked (a string keeps its
    quotes), lines kept."""
    def blanked(match):
        noise = match.group(0)
        if noise.startswith(('"', "R\"")):
            return '"' + blank(noise[1:-1]) + '"'
        return blank(noise)
    return CODE_NOISE.sub(blanked, text)


CONDITIONAL = re.compile(r"^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif)\b(.*)$", re.M)


def without_dead_conditionals(code):
    """The code with what `#if 0` (or false), and the `#else` of `#if 1` (or
    true), leave out blanked, lines kept: the compiler never sees it. Any
    other condition keeps both branches."""
    out = []
    stack = []  # per open #if: (whether this branch is dead, whether a branch was taken for sure)
    at = 0
    for match in CONDITIONAL.finditer(code):
        dead = any(branch_dead for branch_dead, _ in stack)
        out.append(blank(code[at:match.start()]) if dead else code[at:match.start()])
        at = match.start()
        word, condition = match.group(1), match.group(2).strip()
        known = {"0": False, "false": False, "1": True, "true": True}.get(condition) if word in ("if", "elif") else None
        if word in ("if", "ifdef", "ifndef"):
            stack.append((known is False, known is True))
        elif word == "elif" and stack:
            _, taken = stack[-1]
            stack[-1] = (taken or known is False, taken or known is True)
        elif word == "else" and stack:
            _, taken = stack[-1]
            stack[-1] = (taken, taken)
        elif word == "endif" and stack:
            stack.pop()
    dead = any(branch_dead for branch_dead, _ in stack)
    out.append(blank(code[at:]) if dead else code[at:])
    return "".join(out)


def matching(code, at):
    """The index just past the bracket that closes the one at `at`."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    opening, closing = code[at], pairs[code[at]]
    level = 0
    for j in range(at, len(code)):
        if code[j] == opening:
            level += 1
        elif code[j] == closing:
            level -= 1
            if level == 0:
                return j + 1
    return len(code)


def split_arguments(text):
    """The arguments of a call's text between its parentheses."""
    arguments, level, begun = [], 0, 0
    for j, c in enumerate(text):
        if c in "([{":
            level += 1
        elif c in ")]}":
            level -= 1
        elif c == "," and level == 0:
            arguments.append(text[begun:j].strip())
            begun = j + 1
    arguments.append(text[begun:].strip())
    return arguments


DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(\([^)]*\))?((?:[^\n]*\\\n)*[^\n]*)$", re.M)


def macros_of(code):
    """{name: (its parameters or None, its text)} of the macros the code defines."""
    macros = {}
    for match in DEFINE.finditer(code):
        parameters = [p.strip() for p in match.group(2)[1:-1].split(",")] if match.group(2) else None
        macros[match.group(1)] = (parameters, match.group(3).replace("\\\n", " ").strip())
    return macros


def with_macros_expanded(code, shared):
    """The code with its own macros and those of the headers read (`shared`)
    expanded where they are used (a way in or a gate that a macro spells is
    the code's own), its definitions blanked, lines kept: an expansion
    stands on the line its use begins, and the lines its use took follow it."""
    macros = {**shared, **macros_of(code)}
    code = DEFINE.sub(lambda m: blank(m.group(0)), code)
    for _ in range(4):  # a macro whose text uses another
        if not macros:
            break
        used = re.compile(r"\b(" + "|".join(map(re.escape, macros)) + r")\b")
        out, at, changed = [], 0, False
        for match in used.finditer(code):
            if match.start() < at:
                continue
            parameters, replacement = macros[match.group(1)]
            end = match.end()
            if parameters is not None:
                opening = re.match(r"\s*\(", code[end:])
                if not opening:
                    continue
                end = matching(code, end + opening.end() - 1)
                arguments = split_arguments(code[match.end() + opening.end():end - 1])
                for parameter, argument in zip(parameters, arguments):
                    replacement = re.sub(r"\b" + re.escape(parameter) + r"\b", lambda _: argument, replacement)
            out.append(code[at:match.start()])
            out.append(replacement.replace("\n", " ") + "\n" * code.count("\n", match.start(), end))
            at, changed = end, True
        out.append(code[at:])
        code = "".join(out)
        if not changed:
            break
    return code


ALWAYS_FALSE = re.compile(r"^\s*(?:false|0|nullptr|NULL|!\s*(?:true|1))\s*$|(?:^|&&)\s*(?:false|0)\s*(?:&&|$)")
ALWAYS_TRUE = re.compile(r"^\s*(?:true|1|!\s*(?:false|0))\s*$|(?:^|\|\|)\s*(?:true|1)\s*(?:\|\||$)")
BRANCH = re.compile(r"\bif\s*(?:constexpr\s*)?\(")
LEAVING = re.compile(r"\b(?:return|throw)\b")
ELSE = re.compile(r"\s*else\b")


def statement_end(code, at):
    """The index just past the statement that begins at or after `at`: a
    braced block, or up to its semicolon."""
    begun = re.compile(r"\s*").match(code, at).end()
    if begun < len(code) and code[begun] == "{":
        return matching(code, begun)
    j = begun
    while j < len(code) and code[j] != ";":
        j = matching(code, j) if code[j] in "([{" else j + 1
    return min(j + 1, len(code))


def live(body):
    """The body with the code that never runs blanked: the branch of an `if`
    whose condition is a constant that leaves it out, and what follows a
    `return` or `throw` that stands as a statement of its block."""
    body = list(body)
    text = "".join(body)
    for match in BRANCH.finditer(text):
        opened = match.end() - 1
        closed = matching(text, opened)
        condition = text[opened + 1:closed - 1]
        branch_end = statement_end(text, closed)
        other = ELSE.match(text, branch_end)
        if ALWAYS_FALSE.search(condition):
            body[closed:branch_end] = blank(text[closed:branch_end])
        elif ALWAYS_TRUE.search(condition) and other:
            other_end = statement_end(text, other.end())
            body[other.end():other_end] = blank(text[other.end():other_end])
    text = "".join(body)
    for match in LEAVING.finditer(text):
        before = text[:match.start()].rstrip()
        if not before.endswith((";", "{", "}")):
            continue  # the statement of an if, an else or a case: it may not run
        left = statement_end(text, match.start())
        level, j = 0, left
        while j < len(text) and level >= 0:
            level += {"{": 1, "}": -1}.get(text[j], 0)
            j += 1
        body[left:j - 1] = blank(text[left:j - 1])
    return "".join(body)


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


def event_methods(code):
    """(start, body) of each overridden event method the code defines."""
    for match in EVENT_METHOD.finditer(code):
        closed = matching(code, match.end() - 1)
        parameters = code[match.end():closed - 1]
        if match.group(1) not in ("eventFilter", "nativeEvent") and not EVENT_PARAMETER.search(parameters):
            continue
        opening = DEFINITION_BODY.match(code, closed)
        if opening:  # a declaration or a call has none
            yield match.start(), code[opening.end() - 1:matching(code, opening.end() - 1)]


def read(root, relative):
    """The file's text, and its code as the compiler sees it before macros."""
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        text = source.read()
    return text, without_dead_conditionals(without_comments(text))


def ways_in(root, relative, shared):
    text, code = read(root, relative)
    code = with_macros_expanded(code, shared)
    lines = text.split("\n")
    offsets = [0]
    for line in code.split("\n"):
        offsets.append(offsets[-1] + len(line) + 1)
    opened = [("an event method", start, body) for start, body in event_methods(code)]
    for kind, pattern in WAYS_IN:
        opened += [(kind, match.start(), body_after(code, match.end())) for match in pattern.finditer(code)]
    found = []
    for kind, start, body in opened:
        line_number = bisect.bisect_right(offsets, start) - 1
        gated = body is not None and GATE.search(live(body)) is not None
        found.append((relative, line_number + 1, lines[line_number].strip(), kind, gated))
    return sorted(found)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    folders = argv[2:] or FOLDERS
    files = list(sources(root, folders))
    # The headers' macros, which the sources that include them use.
    shared = {}
    for relative in files:
        if relative.endswith(".h"):
            shared.update(macros_of(read(root, relative)[1]))
    everything = []
    for relative in files:
        everything.extend(ways_in(root, relative, shared))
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
