// An output stream on a file the engine opened itself.
//
// The stream writes through the descriptor it is given, so what the engine
// writes goes to the very file it opened and checked, never to whatever a
// name would lead to when looked up again. It works as an ofstream does for
// the engine's writers (operator<<, write, flush, close, the state bits).
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace brev::engine {

class Output_File : public std::ostream {
 public:
  // Takes over the descriptor; -1 gives a stream that failed to open.
  explicit Output_File(int fd = -1);
  ~Output_File() override;
  Output_File(const Output_File&) = delete;
  Output_File& operator=(const Output_File&) = delete;

  bool is_open() const { return buffer_.fd() >= 0; }
  int fd() const { return buffer_.fd(); }
  // Writes what is buffered and closes; failbit when either step failed.
  void close();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd);
    int fd() const { return fd_; }
    // Writes the buffered bytes out, then closes; false when a step failed.
    bool Close();

   protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* bytes, std::streamsize n) override;

   private:
    bool Write_Out();
    int fd_;
    std::array<char, 8192> bytes_{};
  };
  Buffer buffer_;
};

}  // namespace brev::engine
