// The documentation against the program: every command the README shows
// runs from the top of a copy of the tree and prints what the README says;
// the lists the README describes are the ones shipped; each exit status has
// one text in --help, the README and the manual page; and the manual page's
// SYNOPSIS and the README's usage show every mode as --help does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(std::string(VANDREL_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return lines_of(text.str());
}

// Words joined by single spaces.
std::string squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// One command of the README: what it runs and, for a "$ " line, the lines
// it prints, where a line "..." stands for any number of lines.
struct Example {
  std::string command;
  bool shows_output;
  std::vector<std::string> output;
};

// Commands are the "$ " lines of plain code blocks, with the lines up to
// the next one as their output, and every line of "sh" blocks, but for the
// build and install steps (cmake, sudo, apt-get), which are not the tool's.
std::vector<Example> readme_examples() {
  std::vector<Example> examples;
  std::string fence;  // the language of the open code block, or "none"
  bool in_block = false;
  for (const std::string& line : file_lines("README.md")) {
    if (line.starts_with("```")) {
      in_block = !in_block;
      fence = line.substr(3);
      continue;
    }
    if (!in_block) continue;
    if (fence.empty() && line.starts_with("$ ")) {
      examples.push_back({line.substr(2), true, {}});
    } else if (fence.empty() && !examples.empty() && examples.back().shows_output) {
      examples.back().output.push_back(line);
    } else if (fence == "sh" && !line.empty()) {
      const std::string first_word = line.substr(0, line.find(' '));
      if (first_word != "cmake" && first_word != "sudo" && first_word != "apt-get") {
        examples.push_back({line, false, {}});
      }
    }
  }
  return examples;
}

// Whether `printed` matches `shown`, a "..." line matching any run of lines.
bool matches(const std::vector<std::string>& printed, std::size_t p,
             const std::vector<std::string>& shown, std::size_t s) {
  if (s == shown.size()) return p == printed.size();
  if (squeezed(shown[s]) == "...") {
    for (std::size_t skip = p; skip <= printed.size(); ++skip) {
      if (matches(printed, skip, shown, s + 1)) return true;
    }
    return false;
  }
  return p < printed.size() && printed[p] == shown[s] && matches(printed, p + 1, shown, s + 1);
}

// A copy of the tree's examples, with the built program where the release
// build puts it, as the README's PATH line expects.
void make_tree(const ScratchDir& tree) {
  fs::copy(VANDREL_EXAMPLES_DIR, tree / "examples", fs::copy_options::recursive);
  fs::create_directories(tree / "build" / "release");
  tree.write("build/release/vandrel", "#!/bin/sh\nexec " + vandrel_shell_command() + " \"$@\"\n");
  fs::permissions(tree / "build" / "release" / "vandrel", fs::perms::owner_all);
}

TEST(Readme, EveryExampleRunsFromTheTopOfTheTree) {
#ifdef _WIN32
  GTEST_SKIP() << "the README's examples are POSIX shell commands, run here by bash";
#endif
  const std::vector<Example> examples = readme_examples();
  ASSERT_FALSE(examples.empty());
  ScratchDir tree;
  make_tree(tree);
  ScratchDir logs;
  // One shell for them all, in the README's order, as a reader would type
  // them: what one exports or writes, the next sees.
  std::string script;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string log = (logs / std::to_string(i)).string();
    script += "{\n" + examples[i].command + "\n} >'" + log + ".out' 2>&1\necho $? >'" + log +
              ".status'\n";
  }
  ProcessOptions options;
  options.working_dir = tree.path();
  keep_state_beside(tree, &options);
  const ProcessResult run = run_process("/bin/bash", {"-c", script}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    SCOPED_TRACE(examples[i].command);
    const tools::Bytes status = read_file(logs / (std::to_string(i) + ".status"));
    const tools::Bytes printed = read_file(logs / (std::to_string(i) + ".out"));
    const std::string printed_text(printed.begin(), printed.end());
    EXPECT_EQ(std::string(status.begin(), status.end()), "0\n") << printed_text;
    if (examples[i].shows_output) {
      EXPECT_TRUE(matches(lines_of(printed_text), 0, examples[i].output, 0)) << printed_text;
    }
  }
}

// The table of lists names every list in examples/ and no other.
TEST(Readme, ListTableIsWhatIsShipped) {
  std::set<std::string> described;
  const std::regex row(R"(^\| `([A-Za-z0-9-]+\.ini)` \|)");
  for (const std::string& line : file_lines("README.md")) {
    std::smatch match;
    if (std::regex_search(line, match, row)) described.insert(match[1]);
  }
  std::set<std::string> shipped;
  for (const fs::directory_entry& entry : fs::directory_iterator(VANDREL_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".ini") shipped.insert(entry.path().filename().string());
  }
  EXPECT_FALSE(shipped.empty());
  EXPECT_EQ(described, shipped);
}

// --help's "Exit status:" section: "  N  text", continued on lines indented
// further.
std::map<int, std::string> help_statuses(const std::string& help) {
  std::map<int, std::string> texts;
  bool inside = false;
  int status = -1;
  for (const std::string& line : lines_of(help)) {
    if (line == "Exit status:") {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside && line.size() > 5 && line[2] >= '0' && line[2] <= '9' && line[3] == ' ') {
      status = line[2] - '0';
      texts[status] = squeezed(line.substr(3));
    } else if (inside && status >= 0) {
      texts[status] += " " + squeezed(line);
    }
  }
  return texts;
}

// The README's exit status table: the last cell of each row.
std::map<int, std::string> readme_statuses() {
  std::map<int, std::string> texts;
  const std::regex row(R"(^\| ([0-9]) \| .* \| ([^|]*) \|$)");
  for (const std::string& line : file_lines("README.md")) {
    std::smatch match;
    if (std::regex_match(line, match, row)) texts[std::stoi(match[1])] = squeezed(match[2]);
  }
  return texts;
}

// Text of one line of the manual page's source: font macros and escapes
// taken away.
std::string man_text(std::string line) {
  for (const auto& [escape, text] : std::vector<std::pair<std::string, std::string>>{
           {"\\-", "-"}, {"\\(aq", "'"}, {"\\fI", ""}, {"\\fR", ""}, {"\\fB", ""}, {"\\fP", ""}}) {
    for (std::size_t at; (at = line.find(escape)) != std::string::npos;)
      line.replace(at, escape.size(), text);
  }
  return line;
}

// The manual page's EXIT STATUS: a ".TP", ".B N" and the text lines.
std::map<int, std::string> manual_statuses() {
  std::map<int, std::string> texts;
  bool inside = false;
  int status = -1;
  for (const std::string& line : file_lines("docs/vandrel.1")) {
    if (line.starts_with(".SH")) {
      inside = line == ".SH EXIT STATUS";
      status = -1;
    } else if (inside && line.starts_with(".B ")) {
      status = std::stoi(line.substr(3));
    } else if (inside && line == ".TP") {
      status = -1;
    } else if (inside && status >= 0) {
      std::string& text = texts[status];
      text = squeezed(text + " " + man_text(line));
    }
  }
  return texts;
}

TEST(ExitStatusTexts, HelpReadmeAndManualPageSayTheSame) {
  ScratchDir dir;
  const ProcessResult help = run_vandrel(dir, {"--help"});
  ASSERT_EQ(help.exit_code, 0);
  const std::map<int, std::string> texts = help_statuses(help.out);
  std::set<int> statuses;
  for (const auto& [status, text] : texts) statuses.insert(status);
  EXPECT_EQ(statuses, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(readme_statuses(), texts);
  EXPECT_EQ(manual_statuses(), texts);
}

// The modes as --help's usage lines name them.
std::vector<std::string> help_synopses() {
  ScratchDir dir;
  const ProcessResult help = run_vandrel(dir, {"--help"});
  std::vector<std::string> synopses;
  for (const std::string& line : lines_of(help.out)) {
    if (line.starts_with("Usage: ")) {
      synopses.push_back(line.substr(7));
    } else if (line.starts_with("  or:  ")) {
      synopses.push_back(line.substr(7));
    } else if (!synopses.empty()) {
      break;
    }
  }
  return synopses;
}

// The arguments of a font macro line (".B x", ".RB [ a ]"), quotes kept
// together.
std::vector<std::string> macro_arguments(const std::string& rest) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (const char c : rest) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The manual page's SYNOPSIS as text, one line per mode: a ".B" or ".I"
// line is its words, an alternating-font line (".RB", ".IR") its arguments
// run together, and ".br" ends a line.
std::vector<std::string> manual_synopses() {
  std::vector<std::string> synopses(1);
  bool inside = false;
  for (const std::string& line : file_lines("docs/vandrel.1")) {
    if (line.starts_with(".SH")) {
      if (inside) break;
      inside = line == ".SH SYNOPSIS";
      continue;
    }
    if (!inside) continue;
    if (line == ".br") {
      synopses.emplace_back();
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string macro = line.substr(0, space);
    const std::vector<std::string> words =
        macro_arguments(space == std::string::npos ? "" : man_text(line.substr(space + 1)));
    std::string text;
    for (const std::string& word : words)
      text += (macro.size() == 2 && !text.empty() ? " " : "") + word;
    std::string& synopsis = synopses.back();
    synopsis += (synopsis.empty() ? "" : " ") + text;
  }
  return synopses;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(Synopsis, ManualPageAndReadmeShowEveryModeAsHelpDoes) {
  const std::vector<std::string> help = help_synopses();
  ASSERT_FALSE(help.empty());
  // The manual page sets operands in italics, in lower case.
  std::vector<std::string> manual;
  for (const std::string& synopsis : manual_synopses()) manual.push_back(upper(synopsis));
  std::vector<std::string> help_upper;
  for (const std::string& synopsis : help) help_upper.push_back(upper(synopsis));
  EXPECT_EQ(manual, help_upper);
  // The README's usage block: the three modes that take operands.
  const std::vector<std::string> readme = file_lines("README.md");
  const auto usage = std::find(readme.begin(), readme.end(), "## Usage");
  ASSERT_NE(usage, readme.end());
  ASSERT_GE(readme.end() - usage, 5);
  EXPECT_EQ(std::vector<std::string>(usage + 3, usage + 6),
            std::vector<std::string>(help.begin(), help.begin() + 3));
}

}  // namespace
}  // namespace vandrel::testing
