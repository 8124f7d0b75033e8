#include "dialogue_texts.h"

#include <regex>

namespace kestrum::testing {

std::optional<ErrorLine> parse_error_line(std::string_view row) {
  static const std::regex kForm(R"(Runtime error (\d{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\.)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(row.begin(), row.end(), match, kForm)) return std::nullopt;
  return ErrorLine{std::stoi(match[1].str()), match[2].str()};
}

bool answer(PtySession& session, int index, std::string_view line) {
  if (!session.wait_for_text(on_screen(kPrompts[static_cast<std::size_t>(index)]))) return false;
  session.type(line);
  session.type("\r");
  return true;
}

bool answer_all(PtySession& session, const std::array<std::string_view, 4>& lines) {
  for (int i = 0; i < 4; ++i) {
    if (!answer(session, i, lines[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

void PrintTo(const VectorCase& c, std::ostream* out) {
  *out << case_name(c);
}

std::string case_name(const VectorCase& c) {
  std::string name;
  for (const std::string_view a : c.answers) {
    if (!name.empty()) name += '_';
    for (const char ch : a)
      name += ch == '-' ? 'm' : ch;
  }
  return name;
}

}  // namespace kestrum::testing
