#!/usr/bin/env bash
# Builds, with the address and undefined-behaviour sanitizers together, the
# tests of the engine's find and browse code and of the hand-written readers
# of outside files (document formats, archives, tables, help files, the
# compound-file reader, the word index's stored vectors, wave sounds, the
# version blocks of program files, the PDF module's XMP packets), in one build
# of their own (build-sanitize: those test programs and what they link only),
# and runs them over their fixtures and damaged inputs; every report stops its
# test program with a failure.
#
#   test-sanitizers.sh [--build-only|--run-only] [--cap SECONDS] [--reports FOLDER]
#
# The test command builds with --build-only while the other tests run, and
# runs the programs with --run-only afterwards (sanitized-tests.sh: the cap
# of each program, the reports).
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Light optimisation keeps the damaged-input rounds, which read thousands of
# copies, within their time; line tables name each report's place. The
# instrumentation leads GCC's flow analysis to uninitialised values and
# truncations that the plain build (which stays free of warnings) does not
# see: those two warnings are left to the plain build.
#
# The programs start longest first, so that the short ones fill the other
# cores meanwhile. The format readers' damaged-input rounds run in four
# pieces, each well inside the cap on two busy cores.
exec bash scripts/sanitized-tests.sh "$@" build-sanitize "address and undefined-behaviour sanitizers" \
  ombrel_format_readers_test:4 ombrel_find_test ombrel_readers_corpus_test ombrel_browse_lines_test \
  ombrel_source_round_test ombrel_browse_test ombrel_container_readers_test ombrel_reader_frame_test \
  ombrel_frame_test ombrel_indexing_test helpstore_test \
  indexlib_vectors_test indexlib_vector_cache_test indexlib_query_test indexlib_exact_answers_test \
  indexlib_hashing_test indexlib_matrix_store_test sound_test versioninfo_test pemrick_test -- \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -Wno-maybe-uninitialized -Wno-format-truncation" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DBREV_SANITIZE=ON
