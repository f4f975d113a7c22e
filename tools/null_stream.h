// An output stream that discards everything, for callers of the library
// that do not look at its console messages (benchmarks, the fuzz target).
#ifndef VANDREL_TOOLS_NULL_STREAM_H_
#define VANDREL_TOOLS_NULL_STREAM_H_

#include <ostream>
#include <streambuf>

namespace vandrel::tools {

class NullStream : public std::ostream {
 public:
  NullStream() : std::ostream(&buffer_) {}

 private:
  class Discard : public std::streambuf {
   protected:
    int overflow(int c) override { return c; }
  };
  Discard buffer_;
};

}  // namespace vandrel::tools

#endif  // VANDREL_TOOLS_NULL_STREAM_H_
