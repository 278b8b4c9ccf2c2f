// The files of the version control's components: private temporary copies,
// the scanned image written to a file, the type code of a file name, the
// image number counter "ids" and the names in the component store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "forms/component_controls.h"

namespace brev::attachments {

inline constexpr int16_t kScannedImage = 1001;

// Writes the image scanned last into the named file with the write options
// given; false when it could not. The window holding the imaging control
// hands it to the operation that copies a scanned component.
using ScannedImageWriter = std::function<bool(const std::string& path, const std::string& settings)>;
struct ScannedImage {
  ScannedImageWriter writer;  // none: a scanned image cannot be copied
  std::string settings;       // the version control's ScanSettings
};

// A new temporary copy of the component's file (the store's file, the image
// scanned last, or the source or original path), in the program's Windows
// path form; empty after a message when none could be made, the source
// included being empty. `copy_source`, when given, takes the file copied
// from (empty for the store or the image).
std::string FetchComponentFile(const ComponentEntry& entry, bool from_store, const ScannedImage& scanned = {},
                               std::string* copy_source = nullptr);
// A free name in this user's private folder of temporary copies, created
// empty (0600) so that nobody else can take it; empty when none can be made.
std::string NewTempFileName(const ComponentEntry& entry);
// The private folder of temporary copies (0700, this process's own), POSIX form.
std::string PrivateCopyFolder();
// Removes that folder with what is left in it; the program's end calls it
// (it leaves without running its static destructors).
void RemovePrivateCopyFolder();
// The private copy of a stored component for viewing (Windows form), under
// the file name of its original path (the document's own name) in a folder
// named by the store folder's digits and the stored file's name, so that
// equal names never share one copy; made exclusively (0600) from the store
// the first time and reused after. Empty when the stored file can't be read.
std::string StoredViewCopy(const ComponentEntry& component);
// The full path (Windows form) of a stored name's file: the absolute image
// folder of the database (the core's ComponentStoreDir, made from the
// database's image directory as the installation resolves it) and the
// stored name. The one rule every reader and writer of a stored file uses.
std::string StoredFilePath(const std::string& stored_name);
bool FileCanBeOpened(const std::string& path);
// Lets the user choose the files of a version (several when allowed): the
// count chosen, with `files` their full paths as the dialog handed them back
// (blanks in names kept); 0 when cancelled, `files` then as it was.
// DialogOkFlag tells the caller which.
int16_t SelectComponentFiles(forms::CommonDialog& dialog, std::vector<std::string>& files, bool several);
// The mode of a new store file in that POSIX folder, as every new file in a
// folder others may use takes it (files::HeldFolder::NewFileMode): readable
// and writable by the group where the folder passes its group on
// (set-group-ID, as a shared store's folders are made), else by the owner
// only.
unsigned StoreFileMode(const std::string& posix_folder);
// Copies a file's bytes into a target that is there already (never through
// a link), which keeps its own mode: a copy of a private file made into the
// store stays readable to whom the store's mode says.
bool CopyInto(const std::string& source_posix, const std::string& target_posix);
// False while another process holds a lock on the file, or an office lock
// file ".~lock.<name>#" lies beside it.
bool FileIsNotInUse(const std::string& path);

// True when the file named by `entry` belongs to another attachment of
// `document`, or to another document, and the user declined to add it again.
bool ComponentInUseElsewhere(int32_t document, const ComponentEntry& entry);

int16_t FileTypeFromName(const std::string& name);
// The name part of a stored name, without folder and extension.
std::string StoredFileTitle(const std::string& stored_name);
int CountSubstring(const std::string& text, const std::string& part);

}  // namespace brev::attachments
