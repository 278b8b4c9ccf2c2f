#!/usr/bin/env python3
"""Finds the file operations that take a name, in what the compiler made of
the engine, the index command, the tools and the programs rather than in how
they are spelt: in a folder another account may write, a name may lead
anywhere by the time it is used, so every such operation stands in the
descriptor layer, which takes each step at its folder's descriptor and
follows no link.

    path-calls.py BUILD-FOLDER [--objects OBJECT...]

It reads the object files of every source of engine/, indexcommand/, tools/,
launcher/, searchprogram/, search/ and programcore/ (tests left out: the
build's compile_commands.json names each object and its sources, the sources
of a unity batch included) and, in each, the calls that open, make, copy,
change the mode of, rename, remove or list a file or folder by name: the
system's calls (open, openat, fopen, creat, rename, unlink, remove, mkdir,
chmod, link, truncate, mkstemp, opendir and their kin), the standard
library's (a file stream's open, std::filesystem's operations) and Qt's
(QFile, QSaveFile, QTemporaryFile, QDir's changes and listings). A namespace
alias, a macro, a using-declaration or a helper in a header all end as the
same call in the object, and so does an inline function of a platform/
header (INLINED_FOLDERS) that a checked source calls. Looking a name up
(stat, access, exists, a file's size) is not such an operation.

So is a call of sqlite3_open or dlopen, and a call to a by-name helper: a
function compiled in platform/ (HELPER_FOLDERS) that makes, writes, copies,
renames, removes or lists a file or folder by a name, itself or through
another function of platform/ (files::Kill, files::FileCopy,
WritePrivateProfileString), as the build's objects of platform/ show; an
open there whose flags or mode only read does not make one.

Such a call is allowed only in the sources of DESCRIPTOR_LAYER and of
ALLOWED, each named with what it is or why the folder it works in is private
to the account that runs it. The layer itself stands in platform/files
(files/held_folder.h, which the engine's Own_Folder stands on), below the
folders checked: a call to its steps at a folder's descriptor
(DESCRIPTOR_ENTRIES) takes no name, nor does a call to a function of
platform/ whose names are its own (OWN_NAMES, each with why). HACKING.md
("The engine's own files") says how to add a file operation.

Each call is placed by the object's line tables; an object the build made
without them (a Release build's) is read in a copy compiled with them
(object_calls.line_tables_of), so that every build type is judged alike.

--objects checks the object files given instead, none of them allowed (a
copy with line tables is made of one the build's compile_commands.json
names).

Exit status 1 when such a call stands elsewhere, or when an entry of
DESCRIPTOR_LAYER or ALLOWED no longer makes one, or a function OWN_NAMES
names is compiled no more.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

import object_calls

SOURCE_ROOT = object_calls.SOURCE_ROOT
CHECKED_FOLDERS = ("engine", "indexcommand", "tools", "launcher", "searchprogram", "search", "programcore")
TEST_FOLDERS = {"tests", "testing", "testsupport"}
# The libraries below the checked folders: a function compiled there that
# makes a call that takes a name, itself or through another function of
# theirs, is a by-name helper, and a checked call to it is a call that
# takes a name (files::Kill, an ini file's writer, a database opened by its
# file's name).
HELPER_FOLDERS = ("platform",)
# The descriptor layer's functions that take a folder's descriptor and a
# bare name, or walk from the root with no link followed: a call to them
# takes no name. Its functions that take a path (HeldFolder::Open,
# OpenNamed, OpenOrMakeNamed, OfFile, files::OpenPlainFile, files::Kill)
# are judged as any other function of HELPER_FOLDERS.
DESCRIPTOR_ENTRIES = re.compile(
    r"^brev::files::(?:HeldFolder::(?!(?:Open|OpenNamed|OpenOrMakeNamed|OfFile)\()|OpenFolderBelow\(|"
    r"AccessListAt\()")
# The folders below the checked ones whose headers' inline functions end in
# the checked objects: a call written there is the checked code's.
INLINED_FOLDERS = ("platform/",)

# The opens of a helper that read when their flags (open, openat) or mode
# (a file stream's, ios_base::openmode) hold none of the bits that write,
# make or empty a file: the argument's position (0 the first) and those
# bits (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, O_TMPFILE; out, app,
# trunc).
READING_OPENS = (
    (re.compile(r"^(?:__)?open(?:64)?(?:_2)?$"), 1, 0o20003103),
    (re.compile(r"^(?:__)?openat(?:64)?(?:_2)?$"), 2, 0o20003103),
    (re.compile(r"std::(?:__basic_file<char>|basic_filebuf<[^()]*>|basic_[io]?fstream<[^()]*>)::"
                r"(?:open|basic_[io]?fstream)\("), 2, 0x31),
)

# The functions of HELPER_FOLDERS whose file operations are on names of
# their own, never on a name their caller gives, by the library's source
# folder and the function's name, with why: a call to them (and through
# them) takes no name.
OWN_NAMES = {
    "platform/paths": (
        {"Find_Name_No_Case", "UserRuntimeFolder", "UserTempFolder", "RemoveUserTempFolderWhenEmpty"},
        "finds the case a name is written in within its folder (a lookup); makes, checks and removes the runner's "
        "own runtime and temporary folders, owner-only"),
    "platform/ipcstore": (
        {"Fetch", "RemoveWhenUnlocked", "BeginSession", "EndSession", "OpenSessionFolder", "SessionFolder",
         "ipc_init", "ipc_write"},
        "the session's values, in the session folder of the runner's own runtime folder"),
    "platform/winmsg": (
        {"Get", "Open", "OpenObjectFile", "ChildWindows", "Pulse", "Set", "Wait", "~NamedEvent", "~SharedMapping",
         "UnlinkSocketAtExit", "Create", "ServeCommandWindow"},
        "the message layer's sockets, events and shared objects, in the session folder of the runner's own "
        "runtime folder"),
    "platform/process": (
        {"FindInFolder", "NumberedEntries", "IsProgramRunning"},
        "lists /proc and the folders a program is looked for in: lookups"),
    "platform/registry": (
        {"Update"},
        "the registry's two files, in the runner's own configuration folder (or the folder "
        "BREVWIN_REGISTRY_MACHINE names in the runner's own environment)"),
    "platform/browser": (
        {"Navigate", "DropServedCopy"},
        "the page's served copy, in a folder of its own made 0700 by mkdtemp in the runner's temporary folder"),
    "platform/mail": (
        {"ComposeInMailClient"},
        "copies the attachments into the runner's private mail folder (MailCopiesFolder) for the mail client"),
    "platform/recordio": (
        {"OpenStore", "OpenSqliteStore", "OpenPasswordFile", "OpenDirect", "io_dam_delfile",
         "io_dam_rename", "io_mkdir"},
        "the record layer's own store and password files, at the database folder the installation's settings "
        "name, made with the record layer's modes; sqlite3_open takes the database file by its name, which the "
        "embedded back end needs to make its journal files beside it, once the file at that name was made or "
        "found a plain file at the folder's descriptor (a link refused), and by the held folder's path with no link "
        "in it, no link followed"),
    "platform/ado": (
        {"OpenSqliteBackend"},
        "opens the database file of a data source the installation's settings define, which only its "
        "administrator writes"),
    "platform/formcontrol": (
        {"ServeTestControl"}, "the test control's session file, in a test run only, in the folder the runner's "
                              "environment names"),
    "platform/trace": ({"TRACE_Init"}, "the trace file, in the runner's own folder, or where the runner's "
                                       "environment names it (BREVWIN_TRACE_FILE)"),
}

# The system's calls that take a name, by their names in the object.
SYSTEM_CALLS = (
    "open|open64|__open_2|__open64_2|openat|openat64|__openat_2|__openat64_2|creat|creat64|fopen|fopen64|"
    "freopen|freopen64|rename|renameat|renameat2|unlink|unlinkat|remove|rmdir|mkdir|mkdirat|mkfifo|mkfifoat|"
    "mknod|mknodat|chmod|fchmodat|lchmod|chown|lchown|fchownat|link|linkat|symlink|symlinkat|truncate|truncate64|"
    "mkstemp|mkstemp64|mkostemp|mkostemp64|mkstemps|mkostemps|mkdtemp|tmpnam|tempnam|utime|utimes|utimensat|"
    "futimesat|lutimes|opendir|scandir|scandir64|scandirat|scandirat64|nftw|nftw64|ftw|ftw64|fts_open|glob|glob64|"
    "setxattr|lsetxattr|removexattr|lremovexattr|chdir|name_to_handle_at")
# The calls of the libraries the tree links that take a file's name.
LIBRARY_CALLS = "sqlite3_open|sqlite3_open_v2|sqlite3_open16|dlopen|dlmopen"
# The system's calls among them by the names of their numbers, which a call
# made through syscall() names alone, with the calls that take a name only
# there.
SYSCALL_NAMES = set(SYSTEM_CALLS.split("|")) | {"openat2", "fchmodat2"}
# The calls that take a name, by their demangled names (a template's
# instantiation begins with its return type: the name may follow a blank).
NAMED_FILE_CALL = re.compile(
    r"(?:^|\s)(?:"
    rf"(?:{SYSTEM_CALLS}|{LIBRARY_CALLS})$"
    r"|std::(?:__basic_file<char>|basic_filebuf<[^()]*>|basic_[io]?fstream<[^()]*>)::open\("
    r"|std::basic_[io]?fstream<[^()]*>::basic_[io]?fstream\((?!std::basic_[io]?fstream|\))"
    r"|std::filesystem::(?:__cxx11::)?(?:create_directory|create_directories|create_directory_symlink|"
    r"create_hard_link|create_symlink|copy|copy_file|copy_symlink|remove|remove_all|rename|resize_file|"
    r"permissions|last_write_time\([^()]*time_point|"
    r"(?:recursive_)?directory_iterator::(?:recursive_)?directory_iterator\((?!std::filesystem::__cxx11::"
    r"(?:recursive_)?directory_iterator|\)))"
    r"|syscall$"
    r"|QFile::(?!decodeName\(|encodeName\()|QFileDevice::setPermissions|QSaveFile::|QTemporaryFile::|QLockFile::"
    r"|QDirIterator::QDirIterator\("
    r"|QSettings::QSettings\(QString const&, QSettings::Format|QSettings::setPath\("
    r"|QDir::(?:mkdir|mkpath|rmdir|rmpath|remove|rename|removeRecursively|setCurrent|entryList|entryInfoList)\("
    r")")
# A function of a library's own that an object holds, unless its name holds
# the tree's own code (a lambda of ours that a std::function runs, say).
LIBRARY_FUNCTION = re.compile(r"^(?:[^(]*\s)?(?:std|__gnu_cxx|Q[A-Z]\w*)::")
OWN_CODE = re.compile(r"brev::|\(anonymous namespace\)|\{lambda")
# What the symbol names of an object that makes such a call hold.
MANGLED_WORDS = re.compile(
    rb"\x00(?:" + SYSTEM_CALLS.encode() + b"|" + LIBRARY_CALLS.encode() + rb")\x00"
    rb"|\x00syscall\x00|basic_filebuf|basic_file|fstream|10filesystem|QFile|QSaveFile|QTemporaryFile|QLockFile|4QDir|"
    rb"QDirIterator|9QSettings")

# The sources whose work is the file operations of the others: each takes
# its steps at a folder's descriptor, follows no link where another account
# may write, and makes what it makes new.
DESCRIPTOR_LAYER = {
    "engine/frame/own_files.cpp": "the engine's files opened, renamed and removed with no link followed",
    "engine/frame/file_modes.cpp": "the engine's new files and folders, made exclusively with their modes",
    "engine/frame/share_mode.cpp": "the engine's shared files opened with their sharing modes, no link followed "
                                   "where they are written",
    "engine/frame/input_file.cpp": "the engine's reads by name: a plain file or nothing, never a pipe waited on",
    "engine/frame/file_trust.cpp": "the control-file gate's finding of a control file: at its folder's descriptor, "
                                   "a link followed only where no one else may write its folder",
    "indexcommand/src/open_folder.cpp": "the index command's folders, reached from the root one name at a time at "
                                        "each folder's descriptor, no link followed",
    "indexcommand/src/shared_index_checks.cpp": "a document opened (O_PATH) at the descriptor of the folder its "
                                                "check held, no link followed",
    "indexcommand/src/index_readers.cpp": "who may read a document, asked of each folder from the root at its "
                                          "descriptor (O_PATH), no link followed",
    "tools/own_file_modes.cpp": "the layout's changes in a shared data folder, each at the descriptor of a folder "
                                "reached from the root with no link followed (ReachedFolder, SetOwnModes)",
    "tools/brevsharedfiles.cpp": "a new file of the layout's, made exclusively at the descriptor of a folder "
                                 "reached with own_file_modes.h",
}

# The functions allowed a call that takes a name outside the layer, by the
# source written in and the function's name (the function of the object the
# call lies in: a helper the compiler inlined is its caller there, and its
# own function where it is not, so both are named), and why the folder it
# works in is private to the account that runs it (or why the name is that
# account's own word). A new function in one of these sources is refused
# until it is named here too.
OWN_COPY_REMOVED = "removes the user's own copy, in the private copy folder"
BROWSED_FOLDER_LISTED = "lists the folders of the folder the user browses to: the user's own word"
ALLOWED = {
    "engine/readers/formats/html_conversion.cpp": (
        {"Convert_To_HTML", "Converter_Input", "Remove_Converter_Input", "Delete_HTML_Conversion"},
        "each conversion works in a folder of its own, made 0700 by mkdtemp in the runner's private temporary "
        "folder: its input folder and the copy of a pinned document in it (Copy_File_Contents) are made there by "
        "name"),
    "engine/readers/sources/bridges/bridge_files.h": (
        {"Exclusive_Temp_File"}, "a bridge's copies, made by mkstemps in the runner's temporary folder"),
    "engine/readers/sources/bridges/dms_bridge.cpp": (
        {"DMSInitialize", "DMSFindFirst", "DMSGetFile"},
        "a module the engine hands only a rules file the runner alone may write (Module_May_Obey): it reads the "
        "folder the runner's own file names, and copies into the runner's temporary folder"),
    "engine/readers/sources/bridges/mail_store_bridge.cpp": (
        {"Message_Files", "emReadIni", "emGetFirstFolder", "emOpen", "emOpenAttach"},
        "a module the engine hands only a rules file the runner alone may write (Module_May_Obey): it reads the "
        "mail folders the runner's own file names, and writes attachments into the runner's temporary folder"),
    "engine/readers/sources/bridges/sql_bridge.cpp": (
        {"Read_Rules"}, "a module the engine hands only a rules file the runner alone may write (Module_May_Obey)"),
    "engine/readers/sources/bridges/notes_bridge.cpp": (
        {"OpenDatabaseByServer"},
        "a module the engine hands only a rules file the runner alone may write (Module_May_Obey): it opens "
        "read-only the database that file names"),
    "engine/readers/sources/bridges/act_object.cpp": (
        {"ACTOLE_open"},
        "a module the engine hands only a rules file the runner alone may write (Module_May_Obey): it opens "
        "read-only the database that file names"),
    "engine/frame/outside_library.cpp": (
        {"Engine_Module_Handle", "Load", "Load_From_Subfolder"},
        "loads the engine's own modules from the engine's folder of the installation, which only its administrator "
        "writes (or asks for the engine's module already loaded)"),
    "engine/query/stores/agents.cpp": (
        {"Write_Value", "Save_Agent_File", "Remove_Section"},
        "writes the agent file of the folder the calling program names (multiplex code 109): its runner's own word"),
    "engine/readers/sources/ftp_source.cpp": (
        {"Download_FTP_Document"},
        "downloads into a work file made exclusively in the runner's private temporary folder "
        "(Temp_File_Name_With_Ext)"),
    "indexcommand/src/index_command_host.cpp": (
        {"IndexCommandHost", "LoadPdfModuleFromProgramFolder"},
        "loads the PDF module's libraries from the installation's program folder, which only its administrator "
        "writes"),
    "programcore/tool/dictionary_fields_tool.cpp": ({"Write"}, "a build step: it writes its header into the build "
                                                               "folder"),
    "launcher/src/email_document.cpp": (
        {"EmailDocumentCommand", "WriteMetadata"},
        "the e-mail's metadata file goes into the user's work folder, made fresh and private "
        "(paths::MakeFreshPrivateFolder)"),
    "launcher/src/user_work_folder.cpp": (
        {"MakeUserWorkFolder", "RemoveUserWorkFolder"},
        "makes that private work folder (paths::MakeFreshPrivateFolder, in the user's own folder under tmp) and "
        "removes it"),
    "launcher/src/screen_dumps.cpp": ({"SaveAndSend"}, "the screen's picture goes into the user's private work "
                                                       "folder (MakeUserWorkFolder)"),
    "launcher/src/directory_search.cpp": ({"FillDirectoryList"}, BROWSED_FOLDER_LISTED),
    "search/attachments/directory_dialog.cpp": ({"frmDirectory", "GetDirectory"}, BROWSED_FOLDER_LISTED),
    "search/attachments/attachment_list.cpp": ({"cmdCancel_Click"}, OWN_COPY_REMOVED),
    "search/attachments/internal_viewer.cpp": (
        {"Form_Load", "Form_Unload", "SaveCurrentPage", "SaveImageToNewPage", "SavePagesToFile"},
        "the viewer's page and scan files, in its own folder made by MakeFreshPrivateFolder in the user's private "
        "temporary folder, and the user's own copies"),
    "search/attachments/version_maintenance.cpp": (
        {"Scan1_Scan", "cmdAdd_Click"}, "scanned pages, written into the user's private copy folder"),
    "search/attachments/store/src/check_outs.cpp": (
        {"WriteCheckIn"}, "removes the copy a failed check-in made of the user's file, in the user's private copy "
                          "folder"),
    "search/attachments/store/src/version_refresh.cpp": (
        {"RefreshAttachmentRows", "Merge"}, "removes the user's own copies no row holds, in the private copy folder"),
    "search/attachments/store/src/secure_store.cpp": (
        {"SecureComponentTransfer", "Get", "Put"},
        "the store's transfers: FtpGetFileA writes the fetched file into a folder of the runner's own (0700) made "
        "in its numbered folder held (ComponentFolder), named by that folder's descriptor (/proc/self/fd/N), and "
        "it then takes its name at the descriptor; a put only reads, through the descriptor of the plain file it "
        "opened there with no link followed"),
    "search/fulltext/src/attachment_copy.cpp": (
        {"WriteBackIfChanged", "PrivateFolder"}, "makes the user's private temporary folder again "
                                                 "(paths::EnsurePrivateFolder: owner-only, checked)"),
    "search/fulltext/src/display_window.cpp": (
        {"SaveAttachmentAs"}, "copies to the file the user chose in the Save dialog: the user's own word (the "
                              "document or its fetched copy is only read)"),
    "search/reports/save_file_dialog.cpp": (
        {"ShowSaveFileDialog"}, "copies to the file the user chose in the Save dialog: the user's own word"),
    "launcher/src/help_files.cpp": ({"ReadHelpFilesList"}, "reads the help list of the installation's program "
                                                           "folder, which only its administrator writes"),
    "search/reports/report_output.cpp": ({"OpenFile"}, "the file the user chose in the Save dialog: the user's own "
                                                       "word"),
    "search/attachments/store/src/component_files.cpp": (
        {"PrivateCopyFolder", "RemovePrivateCopyFolder", "Remove", "~PrivateFolderOwner", "RemoveQuietly",
         "FetchComponentFile", "StoredViewCopy", "NewTempFileName", "CopyInto", "FileCanBeOpened",
         "FileIsNotInUse"},
        "copies go into the user's private copy folder (mkdtemp, in the user's own temporary folder); a stored file "
        "and a file the user chose are only read"),
    "search/attachments/store/src/version_control.cpp": (
        {"DeleteComponentEntry", "Commit", "RemoveLocalCopy"}, OWN_COPY_REMOVED),
    "search/attachments/store/src/write_back.cpp": ({"PlaceAll"}, OWN_COPY_REMOVED),
    "search/attachments/version_list.cpp": (
        {"cmdCancel_Click", "Form_Unload"},
        "removes the user's own copies and those made for viewing, in the private copy folder, and a leftover "
        "multi.tif of the installation's program folder, which only its administrator writes"),
    "tools/brevsoundset.cpp": ({"main", "Write"}, "writes the sounds into the installation's program folder, which "
                                                  "only its administrator writes (install-layout.sh)"),
    "tools/brevwordindex.cpp": ({"main"}, "reads the synonyms file its command line names: the user's own word"),
}

def checked_source(path):
    relative = os.path.relpath(path, SOURCE_ROOT)
    parts = relative.split(os.sep)
    return (not relative.startswith("..") and parts[0] in CHECKED_FOLDERS and
            not TEST_FOLDERS & set(parts[:-1]))


def inlined_from_below(source):
    """Whether a source (a header) is one of the layers' below the checked
    folders, whose inline functions are the checked code's where they end
    (their tests' headers left out)."""
    return source.startswith(INLINED_FOLDERS) and not TEST_FOLDERS & set(source.split(os.sep)[:-1])


def helper_source(path):
    relative = os.path.relpath(path, SOURCE_ROOT)
    return relative.startswith(tuple(folder + os.sep for folder in HELPER_FOLDERS)) and \
        not TEST_FOLDERS & set(relative.split(os.sep)[:-1])


def library_copy(function):
    """Whether the function is a library's own (a copy of an inline function
    of the standard library's or Qt's), not the tree's code."""
    return bool(LIBRARY_FUNCTION.search(function) and not OWN_CODE.search(function))


def library_of(obj, build):
    """The source folder of the library an object was compiled for
    ("platform/paths" of BUILD/platform/paths/CMakeFiles/...)."""
    return os.path.relpath(obj, build).split(os.sep + "CMakeFiles" + os.sep, 1)[0]


def reads_only(call, code, section, offset):
    """Whether a call that takes a name only opens it to read (or to hold,
    O_PATH), by the flags or the mode it is made with (READING_OPENS);
    False when they cannot be told."""
    for form, position, writing in READING_OPENS:
        if form.search(call):
            value = object_calls.argument_value(code, section, offset, position)
            return value is not None and not value & writing
    return False


def changes_by_name(obj, calls):
    """The functions of `calls` ({function: [(call, section, offset)]}, of
    one object) that make, write, copy, rename, remove or list a file or
    folder by a name: a call that takes a name, but one that only reads."""
    code = None
    found = set()
    for function, made in calls.items():
        for call, section, offset in made:
            if not NAMED_FILE_CALL.search(call):
                continue
            if any(form.search(call) for form, _, _ in READING_OPENS):
                code = code if code is not None else object_calls.instructions(obj)
                if reads_only(call, code, section, offset):
                    continue
            found.add(function)
            break
    return found


def helper_facts_of(obj):
    """({function: [what it names]}, [the functions that change by a name],
    {demangled: mangled name}) of one object of HELPER_FOLDERS."""
    found = object_calls.calls_by_function(obj)
    return ({function: sorted({call for call, _, _ in made}) for function, made in found.items()},
            sorted(changes_by_name(obj, found)), object_calls.mangled_names(obj))


def helper_facts(build):
    """{object: ({function: [what it names]}, [the functions that change by a
    name], {demangled: mangled name})} of the objects of HELPER_FOLDERS,
    kept in BUILD/path-call-helpers.json for the objects and checks that
    have not changed since."""
    kept_in = os.path.join(build, "path-call-helpers.json")
    scripts = [os.path.getmtime(os.path.join(SOURCE_ROOT, "scripts", name))
               for name in ("path-calls.py", "object_calls.py")]
    try:
        with open(kept_in) as kept_file:
            kept = json.load(kept_file)
    except (OSError, ValueError):
        kept = {}
    if kept.get("scripts") != scripts:
        kept = {"scripts": scripts, "objects": {}}

    def read(obj):
        mtime = os.path.getmtime(obj)
        if kept["objects"].get(obj, {}).get("mtime") == mtime:
            return kept["objects"][obj]
        return {"mtime": mtime, "facts": helper_facts_of(obj)}

    objects = sorted(object_calls.compiled_objects(build, helper_source))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        read_now = dict(zip(objects, pool.map(read, objects)))
    if read_now != kept["objects"]:
        made, made_path = tempfile.mkstemp(suffix=".json", dir=build)
        with os.fdopen(made, "w") as out:
            json.dump({"scripts": scripts, "objects": read_now}, out)
        os.replace(made_path, kept_in)
    return {obj: entry["facts"] for obj, entry in read_now.items()}


def by_name_helpers(build, own_found):
    """{demangled: mangled name} of the functions compiled in HELPER_FOLDERS
    that make, write, copy, rename, remove or list a file or folder by a
    name, themselves or through another function of theirs, but the
    descriptor layer's DESCRIPTOR_ENTRIES and OWN_NAMES; the entries of
    OWN_NAMES compiled are added to `own_found`."""
    calls, mangled, own, helpers = {}, {}, set(), set()
    for obj, (found, changing, names) in helper_facts(build).items():
        library = library_of(obj, build)
        for function, callees in found.items():
            calls.setdefault(function, set()).update(callees)
            if object_calls.function_name(function) in OWN_NAMES.get(library, ((),))[0]:
                own.add(function)
                own_found.add((library, object_calls.function_name(function)))
        helpers |= set(changing)
        mangled.update(names)
    candidates = {function: callees for function, callees in calls.items()
                  if not (DESCRIPTOR_ENTRIES.search(function) or library_copy(function) or function in own)}
    helpers &= candidates.keys()
    grown = True
    while grown:
        more = {function for function, callees in candidates.items() if function not in helpers and
                callees & helpers}
        helpers |= more
        grown = bool(more)
    return {function: mangled[function] for function in helpers if function in mangled}


def named_calls(obj, helpers):
    """(function, call, section, offset) of each call of the object that
    takes a name (one to a by-name helper among them), made by a function
    of its own. A syscall() counts when its number is one of SYSCALL_NAMES'
    or cannot be told from the code."""
    # A library's own copy of an inline function (a file stream's
    # constructor calling its open): the call to it is what counts.
    calls = [(function, call, section, offset)
             for function, call, section, offset in
             object_calls.relocated_calls(obj, lambda name: bool(NAMED_FILE_CALL.search(name)) or name in helpers)
             if not (NAMED_FILE_CALL.search(function) or library_copy(function))]
    return object_calls.judged_syscalls(obj, calls, SYSCALL_NAMES)


def faults_of(obj, sources, build, command, own_objects, used, helpers, helper_words):
    """The lines of the object's calls that take a name outside the layer
    and the allowed sources; the entries it uses are added to `used`.
    `command` is the object's entry of compile_commands.json, or None;
    `helpers` the by-name helpers, `helper_words` their mangled names."""
    if not (object_calls.names_any(obj, MANGLED_WORDS) or (helpers and object_calls.names_any(obj, helper_words))):
        return []
    calls = named_calls(obj, helpers)
    if calls and command is not None and not object_calls.has_line_tables(obj):
        try:
            obj = object_calls.line_tables_of(obj, command, build)
        except subprocess.CalledProcessError as error:
            return [f"{obj}: its calls cannot be placed: it has no line tables, and compiling it again with them "
                    f"failed: {error.stderr.strip()}"]
        calls = named_calls(obj, helpers)
    lines = []
    for function, call, section, offset in calls:
        place = object_calls.written_at(obj, section, offset)
        source = place.rsplit(":", 1)[0] if place else None
        name = object_calls.function_name(function)
        if not own_objects:
            # A call written outside the folders checked (a benchmark's,
            # compiled with a source of theirs) is not this check's.
            if source is not None and not checked_source(os.path.join(SOURCE_ROOT, source)) and \
                    not inlined_from_below(source):
                continue
            if source in DESCRIPTOR_LAYER:
                used.add((source, None))
                continue
            if name in ALLOWED.get(source, ((),))[0]:
                used.add((source, name))
                continue
        shown = place or "; ".join(os.path.relpath(s, SOURCE_ROOT) for s in sources)
        lines.append(f"{shown}: {function} calls {call}: a file operation that takes a name, outside the "
                     f"descriptor layer: take it at the folder's descriptor through files/held_folder.h "
                     f"(HACKING.md, \"The engine's own files\"), or name the function {name} in path-calls.py "
                     f"with why its folder is private to its runner")
    return sorted(set(lines))


def keeps_line_tables(objects):
    """Whether the build made its objects with line tables (a Release build
    does not)."""
    return bool(objects) and object_calls.has_line_tables(min(objects))


def check(objects, build, own_objects):
    """The lines of every fault of the objects ({object: its sources}), and
    the entries of the layer and the allow-list in use."""
    listed = os.path.exists(os.path.join(build, "compile_commands.json"))
    commands = object_calls.compile_commands(build) if listed else {}
    used = set()
    own_found = set()
    helpers = by_name_helpers(build, own_found) if listed else {}
    helper_words = re.compile(b"|".join(re.escape(name.encode()) + b"\x00" for name in sorted(helpers.values())))
    # A build without line tables (a Release one) may inline a listed
    # function into all its callers, and one without optimisation (a Debug
    # one) keeps what it calls a function of its own: an entry is judged on
    # an optimised build with line tables, told by the objects the names are
    # compiled in, whatever the objects checked are.
    named_in = object_calls.compiled_objects(build, helper_source)
    judged = listed and keeps_line_tables(named_in) and not object_calls.unoptimised_sources(build, named_in)
    faults = [f"{library}: {function} named in path-calls.py's OWN_NAMES, and no function of that name is compiled "
              f"there" for library, (functions, _) in sorted(OWN_NAMES.items()) for function in sorted(functions)
              if judged and (library, function) not in own_found]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for lines in pool.map(lambda obj: faults_of(obj, objects[obj], build, commands.get(obj), own_objects, used,
                                                    helpers, helper_words),
                              sorted(objects)):
            faults.extend(lines)
    return faults, used


def main():
    parser = argparse.ArgumentParser(description="Finds file operations that take a name outside the "
                                                 "descriptor layer, in the object files.")
    parser.add_argument("build", metavar="BUILD-FOLDER")
    parser.add_argument("--objects", nargs="+", metavar="OBJECT", help="object files to check, none allowed")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    if arguments.objects:
        objects = {os.path.abspath(obj): [os.path.abspath(obj)] for obj in arguments.objects}
    else:
        objects = object_calls.compiled_objects(build, checked_source)
        if not objects:
            print(f"path-calls.py: no object file of {', '.join(CHECKED_FOLDERS)} in {arguments.build}'s "
                  f"compile_commands.json")
            return 1
    faults, used = check(objects, build, bool(arguments.objects))
    if not arguments.objects:
        # An allowed source's functions are named as they are on every build
        # type (a helper inlined on one and not on another): the source must
        # still make such a call, judged by objects compiled with
        # optimisation (without it a helper stays a function of its own).
        named = ((DESCRIPTOR_LAYER.keys() | ALLOWED.keys()) -
                 object_calls.unoptimised_sources(build, objects))
        faults += [f"{source}: named in path-calls.py, and makes no file operation that takes a name"
                   for source in sorted(named - {source for source, _ in used})]
    for line in faults:
        print(line)
    if not faults:
        print(f"every other file operation that takes a name, in {len(objects)} object files, stands in the "
              f"descriptor layer ({len(DESCRIPTOR_LAYER)} sources) or where its folder is private ({len(ALLOWED)} "
              f"sources)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
