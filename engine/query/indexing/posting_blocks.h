// The posting writer: appends references to the chains of the
// vocabulary's words, each word's chain of blocks in TARQ.IXB (the layout in
// engine/query/chain/posting_block.h), the vocabulary entry naming the newest
// block.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/block_manager.h"
#include "engine/frame/vocab_tree.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_chain.h"

namespace brev::engine {

// Appends references to the chains of the vocabulary's words through the
// block manager. Damage in a stored block is error 2029, never a read or
// write outside it.
class PostingWriter {
 public:
  PostingWriter(BlockManager& blocks, VocabTree& trees, TVtreeCursor& vocabulary, ErrorReport& report)
      : blocks_(blocks), trees_(trees), vocabulary_(vocabulary), report_(report) {}

  void Open_Word_Entry(const std::string& key);
  // The reference's nybbles, its document number last.
  bool Append_Posting(const std::uint8_t* nybble_bytes, int count);
  // The same for the reference packed by Pack_Reference, without packing it.
  bool Append_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document);
  void Close_Word_Entry();

  std::int32_t references_merged = 0;
  std::int32_t new_words = 0;
  // When set, a closed chain is left for the caller to enter into the
  // vocabulary (its first block and reference count below), so that a rebuild
  // keeps reference blocks and tree pages in separate block ranges.
  bool defer_vocabulary = false;
  std::int32_t closed_chain = 0;
  std::int32_t closed_count = 0;

 private:
  void Append_Nybble_Number(std::uint32_t value);
  // Checks the document's order and writes its distance from the last one;
  // false (the reference taking no place) when it cannot follow.
  bool Begin_Reference(std::uint32_t document);
  void End_Reference(std::uint32_t document);
  void Start_Next_Posting_Block();
  std::uint8_t* Nybbles() { return data_ + Posting_Data_Offset(first_); }
  // Writes the head, sizes the block to its nybbles and writes it out.
  void Store_Block();

  BlockManager& blocks_;
  VocabTree& trees_;
  TVtreeCursor& vocabulary_;
  ErrorReport& report_;
  std::string word_;  // empty when none
  std::int32_t block_ = 0;
  std::uint8_t* data_ = nullptr;
  int count_ = 0;
  bool first_ = false;
  std::uint32_t last_document_ = 0;
  std::int32_t added_ = 0;
};

}  // namespace brev::engine
