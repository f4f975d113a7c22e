// Notes about a conversion orders list, each tied to a line: what the run
// passes over or reads differently from how it looks, for warnings.
#ifndef VANDREL_ORDERS_LIST_NOTES_H_
#define VANDREL_ORDERS_LIST_NOTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

struct ListNote {
  std::uint32_t line;  // from 1; 0 for the list as a whole
  std::string text;
};

// Keeps the first kKept notes and counts the rest, so that a list of
// millions of stray lines costs neither memory nor a flood of warnings.
class ListNotes {
 public:
  static constexpr std::size_t kKept = 20;

  void add(std::uint32_t line, std::string text) {
    add_made(line, [&] { return std::move(text); });
  }
  // Makes the text only when it is kept.
  template <typename MakeText>
  void add_made(std::uint32_t line, MakeText make_text) {
    if (kept_.size() < kKept) {
      kept_.push_back({line, make_text()});
    } else {
      ++dropped_;
    }
  }
  void add_all(const ListNotes& other) {
    for (const ListNote& note : other.kept_) add(note.line, note.text);
    dropped_ += other.dropped_;
  }

  const std::vector<ListNote>& kept() const { return kept_; }
  std::size_t dropped() const { return dropped_; }

 private:
  std::vector<ListNote> kept_;
  std::size_t dropped_ = 0;
};

}  // namespace vandrel

#endif  // VANDREL_ORDERS_LIST_NOTES_H_
