// Readable, stable names for the cases of parameterised tests, made from
// each case's own text, so that `ctest -R` can select a case by name.
#ifndef VANDREL_TESTS_TEST_NAMES_H_
#define VANDREL_TESTS_TEST_NAMES_H_

#include <string>
#include <string_view>

namespace vandrel::testing {

// Every run of letters, digits and '_' is kept as a word, and every other
// byte becomes a word of its own ("sp", "minus", "dollar", "nul", "xEF");
// the words are joined by '_'. The empty text is "empty". GoogleTest
// refuses two equal names in one suite, so a clash shows at once.
std::string literal_test_name(std::string_view text);

// The same for a case's description: blanks, and hyphens between letters,
// only separate words ("byte-order mark" is "byte_order_mark"), while other
// signs stay words ("active=$1" is "active_eq_dollar_1").
std::string description_test_name(std::string_view text);

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_TEST_NAMES_H_
