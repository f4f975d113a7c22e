// The command line's arguments as the rest of the program takes them: text
// in UTF-8, as names are held throughout.
#ifndef VANDREL_CLI_OS_PROGRAM_ARGUMENTS_H_
#define VANDREL_CLI_OS_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace vandrel {

// The arguments after the program's name. On POSIX systems they are
// main()'s, byte for byte. On Windows they are the process's wide command
// line, split by CommandLineToArgvW and converted to UTF-8, so that
// every name reaches the files' wide calls unchanged; `argv` is not used
// there, as it holds the names in the local code page. Returns false, with
// *problem saying which argument, when one is no valid UTF-16 (an unpaired
// surrogate), which no name in UTF-8 could carry.
bool program_arguments(int argc, char** argv, std::vector<std::string>* args, std::string* problem);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_PROGRAM_ARGUMENTS_H_
