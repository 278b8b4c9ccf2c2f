// The directory of a compiled help file checked against the file before the
// help-file library reads it: the library trusts every stored size, count and
// chunk number, so a damaged file could make it allocate what a size says or
// walk a chain of chunks for ever.
//
// What a whole file holds, as checked here:
//   - the file header ("ITSF", version 2 or 3, its own length) names a
//     directory and a content section that lie inside the file;
//   - the directory header ("ITSP", version 1, 0x54 bytes) gives a chunk size
//     of 64 bytes to 64 KiB and a number of chunks that fits the directory;
//     its index root, first and last listing chunks are chunks of it;
//   - every chunk is a listing chunk ("PMGL") or an index chunk ("PMGI")
//     whose free space fits it; every entry lies inside its chunk, with a
//     name of at most 512 bytes, and an entry of the uncompressed section
//     lies inside the file; an index entry names a chunk of the directory,
//     and following index entries down from the root never comes back to a
//     chunk already passed;
//   - the listing chunks, followed from the first by their "next" numbers,
//     visit each chunk at most once and end (some compilers name a later
//     chunk than the true first, so the chain is not held to the count);
//   - the compression's tables ask for a window of 32 KiB to 2 MiB and
//     frames of at most 2 MiB.
#pragma once

#include <string>

namespace brev::helpstore {

// True when the file's directory is whole as above.
bool Help_File_Directory_Is_Whole(const std::string& posix_path);

}  // namespace brev::helpstore
