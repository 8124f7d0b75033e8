// The examples of the README and of the manual page, read out of the documents themselves and
// run: a document whose example the program does not give fails here, so neither can drift.
// - README: every fenced block without a language that shows a prompt is the end of a run
//   without a terminal, answered as it shows (a question it does not show is answered 1); a
//   scripted run in the text gives the transcript of its answers; the table of error locations
//   is what the refused answers and the zero sine sum show; every row of the command-line table
//   is run, with its status, its stream and its quoted line.
// - Manual page: each display of EXAMPLES is a run, and each command is run by the shell (on a
//   terminal where it filters the transcript); each option of OPTIONS gives its line and status,
//   the usage error its line, and a refused answer's error line has the form that EXIT STATUS
//   shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

const std::string kSourceDir = KESTRUM_SOURCE_DIR;
const std::string kVersion = KESTRUM_VERSION;
constexpr std::string_view kAnswerNotShown = "1";

std::string read_document(const std::string& relative) {
  std::ifstream in(kSourceDir + "/" + relative);
  EXPECT_TRUE(in) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text, const std::string& line_end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(line_end, start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

// A run's output as lines, whatever its line ends (a line feed, or a carriage return and one).
std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines = lines_of(output);
  for (std::string& line : lines) {
    if (line.ends_with('\r')) line.pop_back();
  }
  return lines;
}

// The last `count` lines of a run's output.
std::vector<std::string> last_lines(const std::string& output, std::size_t count) {
  const std::vector<std::string> lines = output_lines(output);
  if (lines.size() < count) return lines;
  return {lines.end() - static_cast<std::ptrdiff_t>(count), lines.end()};
}

std::string shown(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += "  " + line + "\n";
  return text;
}

// The pieces of `text` between each `open` and the next `close` after it.
std::vector<std::string> spans(const std::string& text, char open, char close) {
  std::vector<std::string> found;
  std::size_t start = text.find(open);
  while (start != std::string::npos) {
    const std::size_t end = text.find(close, start + 1);
    if (end == std::string::npos) break;
    found.push_back(text.substr(start + 1, end - start - 1));
    start = text.find(open, end + 1);
  }
  return found;
}

// What follows `marker` in `text` up to `close`, if `marker` is there.
std::optional<std::string> after(const std::string& text, const std::string& marker, char close) {
  const std::size_t start = text.find(marker);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t from = start + marker.size();
  return text.substr(from, text.find(close, from) - from);
}

// The number after "status " in `text`, or -1.
int status_in(const std::string& text) {
  const std::size_t start = text.find("status ");
  if (start == std::string::npos) return -1;
  std::size_t end = start + 7;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0)
    ++end;
  return end == start + 7 ? -1 : std::stoi(text.substr(start + 7, end - start - 7));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The fenced blocks of a Markdown text that have no language.
std::vector<std::vector<std::string>> plain_fenced_blocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string>* open = nullptr;
  bool in_other = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) {
      if (open != nullptr || in_other) {
        open = nullptr;
        in_other = false;
      } else if (line == "```") {
        open = &blocks.emplace_back();
      } else {
        in_other = true;
      }
    } else if (open != nullptr) {
      open->push_back(line);
    }
  }
  return blocks;
}

// The answers that a transcript shows after its prompts, the questions before them answered 1.
std::optional<std::string> answers_of(const std::vector<std::string>& transcript) {
  std::vector<std::string> answers;
  for (const std::string& line : transcript) {
    for (std::size_t i = 0; i < kPrompts.size(); ++i) {
      if (line.rfind(kPrompts[i], 0) != 0) continue;
      if (answers.size() < i) answers.resize(i, std::string(kAnswerNotShown));
      answers.resize(i + 1);
      answers[i] = line.substr(kPrompts[i].size());
    }
  }
  if (answers.empty()) return std::nullopt;
  std::string input;
  for (const std::string& a : answers)
    input += a + "\n";
  return input;
}

TEST(Documents, ReadmeTranscriptsAreRuns) {
  bool any = false;
  for (const auto& block : plain_fenced_blocks(read_document("README.md"))) {
    const auto input = answers_of(block);
    if (!input) continue;  // not a transcript (the module map)
    any = true;
    const PlainRun run = run_without_terminal(kProgram, *input);
    ASSERT_TRUE(run.exit.ended) << shown(block);
    EXPECT_EQ(last_lines(run.output, block.size()), block) << "the README shows:\n"
                                                           << shown(block) << "the program gives:\n"
                                                           << shown(output_lines(run.output));
  }
  EXPECT_TRUE(any) << "no transcript found in the README";
}

// The text of a Markdown document outside its fenced blocks.
std::string prose_of(const std::string& text) {
  std::string prose;
  bool fenced = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
    } else if (!fenced) {
      prose += line + "\n";
    }
  }
  return prose;
}

// A command of the prose that pipes answers into the program gives the transcript of the README
// that shows those answers.
TEST(Documents, ReadmeScriptedRunGivesItsTranscript) {
  const std::string readme = read_document("README.md");
  bool any = false;
  const std::string prose = prose_of(readme);
  for (const std::string& command : spans(prose, '`', '`')) {
    const std::size_t pipe = command.find(" | ");
    if (command.rfind("printf ", 0) != 0 || pipe == std::string::npos ||
        !command.ends_with("/kestrum"))
      continue;
    any = true;
    const std::string answers = command.substr(0, pipe);
    const PlainRun typed = run_plain({"sh", "-c", answers}, "");
    ASSERT_EQ(typed.exit.status, 0) << answers;
    const PlainRun run = run_without_terminal(kProgram, typed.output);
    ASSERT_TRUE(run.exit.ended) << answers;
    bool found = false;
    for (const auto& block : plain_fenced_blocks(readme)) {
      if (answers_of(block) != typed.output) continue;
      found = true;
      EXPECT_EQ(output_lines(run.output), block) << command;
    }
    EXPECT_TRUE(found) << "no transcript of the README shows the answers of " << command;
  }
  EXPECT_TRUE(any) << "no scripted run found in the README";
}

// The README's table of error locations: each row that names a question's answer is the error
// line of a run refused at that question, and the direction ratio's row that of a run whose sine
// sum is zero (a divide fault cannot be provoked).
TEST(Documents, ReadmeErrorLocationsAreTheProgramsOwn) {
  bool any = false;
  bool in_table = false;
  for (const std::string& line : lines_of(read_document("README.md"))) {
    if (line.rfind("| Location | Failure point |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) break;
    const std::vector<std::string> quoted = spans(line, '`', '`');
    ASSERT_FALSE(quoted.empty()) << line;
    std::optional<std::string> input;
    int code = 106;
    for (std::size_t i = 0; i < kPrompts.size(); ++i) {
      // "Please enter A's magnitude: " names the row "the answer to A's magnitude".
      const std::string_view subject = kPrompts[i].substr(13, kPrompts[i].size() - 15);
      if (line.find("the answer to " + std::string(subject) + " ") == std::string::npos) continue;
      input = "";
      for (std::size_t j = 0; j < i; ++j)
        *input += std::string(kAnswerNotShown) + "\n";
      *input += "abc\n";
    }
    if (line.find("the direction ratio") != std::string::npos) {
      input = "10\n0\n5\n0\n";
      code = 200;
    }
    if (!input) continue;
    any = true;
    const PlainRun run = run_without_terminal(kProgram, *input);
    ASSERT_TRUE(run.exit.ended) << line;
    EXPECT_EQ(run.exit.status, code) << line;
    const std::vector<std::string> last = last_lines(run.output, 1);
    ASSERT_EQ(last.size(), 1u) << line;
    EXPECT_EQ(last.front(), "Runtime error " + std::to_string(code) + " at " + quoted.front() + ".")
        << line;
  }
  EXPECT_TRUE(any) << "no table of error locations found in the README";
}

// One row of the README's command-line table: what it runs and what it says comes of it.
struct CommandRow {
  std::vector<std::vector<std::string>> commands;  // arguments after "kestrum"
  std::string stream;                              // "standard output" or "standard error"
  std::optional<std::string> line;                 // the exact line it shows, if it quotes one
  int status = -1;
};

std::vector<std::string> backticked(const std::string& cell) {
  return spans(cell, '`', '`');
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> all;
  for (std::string word; in >> word;)
    all.push_back(word);
  return all;
}

std::vector<CommandRow> command_table(const std::string& readme) {
  std::vector<CommandRow> rows;
  bool in_table = false;
  for (const std::string& line : lines_of(readme)) {
    if (line.rfind("| Command | Effect |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) break;
    const std::size_t split = line.find(" | ");
    const std::string first = line.substr(1, split - 1);
    const std::string effect = line.substr(split + 3);
    CommandRow row;
    for (const std::string& command : backticked(first)) {
      std::vector<std::string> args = words(command);
      if (!args.empty() && args.front() == "kestrum") args.erase(args.begin());
      row.commands.push_back(args);
    }
    const std::vector<std::string> quoted = backticked(effect);
    if (!quoted.empty()) row.line = quoted.front();
    // A row that names no command shows it by its quoted argument.
    if (row.commands.empty() && row.line) {
      if (const auto argument = after(*row.line, "argument '", '\'')) {
        row.commands.push_back({*argument});
      }
    }
    row.status = status_in(effect);
    row.stream =
        effect.find("standard error") != std::string::npos ? "standard error" : "standard output";
    rows.push_back(row);
  }
  return rows;
}

void expect_command(const std::vector<std::string>& args, const std::string& stream,
                    const std::optional<std::string>& line, int status) {
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  const PlainRun run = run_plain(argv, "");
  std::string command = "kestrum";
  for (const std::string& a : args)
    command += " " + a;
  SCOPED_TRACE(command);
  ASSERT_TRUE(run.exit.ended);
  EXPECT_EQ(run.exit.status, status);
  const bool to_errors = stream == "standard error";
  const std::string& written = to_errors ? run.errors : run.output;
  EXPECT_EQ(to_errors ? run.output : run.errors, "") << "nothing on the other stream";
  if (line) {
    EXPECT_EQ(written, *line + "\n");
  } else {
    EXPECT_NE(written, "");
  }
}

TEST(Documents, ReadmeCommandTableIsWhatTheCommandsDo) {
  const std::vector<CommandRow> rows = command_table(read_document("README.md"));
  EXPECT_FALSE(rows.empty()) << "no command-line table found in the README";
  for (const CommandRow& row : rows) {
    EXPECT_FALSE(row.commands.empty()) << "a row that names no command";
    EXPECT_NE(row.status, -1) << "a row that names no status";
    for (const auto& args : row.commands)
      expect_command(args, row.stream, row.line, row.status);
  }
}

// A line of roff with its escapes for the minus sign and the backslash undone.
std::string unescaped(std::string text) {
  text = replaced(text, "\\-", "-");
  text = replaced(text, "\\e", "\\");
  return replaced(text, "@PROJECT_VERSION@", kVersion);
}

// The first "..." of a roff line.
std::optional<std::string> quoted_of(const std::string& line) {
  const std::vector<std::string> quoted = spans(line, '"', '"');
  if (quoted.empty()) return std::nullopt;
  return unescaped(quoted.front());
}

std::vector<std::string> section(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : lines_of(page)) {
    if (line.rfind(".SH ", 0) == 0) {
      in = line == ".SH " + name;
    } else if (in) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The answers a paragraph names ("with the answers 3, 0, 4 and 90"), as lines of input.
std::optional<std::string> named_answers(const std::string& paragraph) {
  const std::size_t at = paragraph.find("the answers ");
  if (at == std::string::npos) return std::nullopt;
  std::string input;
  std::size_t i = at + std::string_view("the answers ").size();
  for (int count = 0; count < 4; ++count) {
    while (i < paragraph.size() && std::isdigit(static_cast<unsigned char>(paragraph[i])) == 0 &&
           paragraph[i] != '-')
      ++i;
    const std::size_t first = i;
    if (i < paragraph.size() && paragraph[i] == '-') ++i;
    while (i < paragraph.size() && std::isdigit(static_cast<unsigned char>(paragraph[i])) != 0)
      ++i;
    if (i == first) return std::nullopt;
    input += paragraph.substr(first, i - first) + "\n";
  }
  return input;
}

// A display of EXAMPLES is the end of a run: answered as its paragraph names the answers, or as
// its prompts show them, with the status its paragraph names. A command is run by the shell:
// one that pipes answers into the program ends with the display before it; one that filters the
// program's transcript is run on a terminal, answered as the first display, and gives lines of
// that run's transcript.
TEST(Documents, ManualPageExamplesAreRuns) {
  struct Display {
    std::vector<std::string> lines;
    std::optional<std::string> input;
    int status = -1;
  };
  std::vector<Display> displays;
  std::string paragraph;
  bool in_display = false;
  bool any_command = false;
  const auto run_command = [&](const std::string& command) {
    any_command = true;
    ASSERT_FALSE(displays.empty()) << "a command with no display before it: " << command;
    if (command.rfind("printf ", 0) == 0) {
      // The page's program is the installed one; here it is the one built.
      ASSERT_TRUE(command.ends_with(" kestrum")) << command;
      const std::string script =
          command.substr(0, command.size() - std::string_view("kestrum").size()) + "'" + kProgram +
          "'";
      const PlainRun run = run_plain({"sh", "-c", script}, "");
      ASSERT_TRUE(run.exit.ended) << script;
      EXPECT_EQ(run.exit.status, 0) << script;
      EXPECT_EQ(last_lines(run.output, displays.back().lines.size()), displays.back().lines)
          << script << "\nthe page shows:\n"
          << shown(displays.back().lines) << "the program gives:\n"
          << shown(output_lines(run.output));
      return;
    }
    const std::string program_first = "kestrum | ";
    ASSERT_EQ(command.rfind(program_first, 0), 0u) << "a command of no known form: " << command;
    ASSERT_TRUE(displays.front().input) << "the first display names no answers";
    const std::vector<std::string> answers = lines_of(*displays.front().input);
    ASSERT_EQ(answers.size(), 4u);
    PtySession session(kProgram, {}, {.stdout_to_file = true});
    ASSERT_TRUE(answer_all(session, {answers[0], answers[1], answers[2], answers[3]}));
    ASSERT_EQ(session.wait_for_exit().status, 0) << command;
    const PlainRun filtered =
        run_plain({"sh", "-c", command.substr(program_first.size())}, session.standard_output());
    ASSERT_TRUE(filtered.exit.ended) << command;
    const std::vector<std::string> shown_lines = output_lines(filtered.output);
    EXPECT_FALSE(shown_lines.empty()) << command;
    const PlainRun plain = run_without_terminal(kProgram, *displays.front().input);
    const std::vector<std::string> transcript = output_lines(plain.output);
    for (const std::string& line : shown_lines) {
      EXPECT_NE(std::find(transcript.begin(), transcript.end(), line), transcript.end())
          << command << ": " << line;
    }
  };
  for (const std::string& line : section(read_document("doc/kestrum.1.in"), "EXAMPLES")) {
    if (line == ".nf") {
      in_display = true;
      displays.push_back({{}, named_answers(paragraph), status_in(paragraph)});
    } else if (line == ".fi") {
      in_display = false;
      paragraph.clear();
    } else if (in_display && line.rfind('.', 0) != 0) {
      displays.back().lines.push_back(unescaped(line));
    } else if (line.rfind(".B ", 0) == 0) {
      run_command(unescaped(line.substr(3)));
      paragraph.clear();
    } else if (line.rfind('.', 0) != 0) {
      paragraph += line + " ";
    }
  }
  EXPECT_TRUE(any_command) << "no command in EXAMPLES";
  EXPECT_FALSE(displays.empty()) << "no display in EXAMPLES";
  for (Display& display : displays) {
    if (!display.input) display.input = answers_of(display.lines);
    ASSERT_TRUE(display.input) << "a display with no answers:\n" << shown(display.lines);
    const PlainRun run = run_without_terminal(kProgram, *display.input);
    ASSERT_TRUE(run.exit.ended) << shown(display.lines);
    if (display.status != -1) {
      EXPECT_EQ(run.exit.status, display.status) << shown(display.lines);
    }
    EXPECT_EQ(last_lines(run.output, display.lines.size()), display.lines)
        << "the page shows:\n"
        << shown(display.lines) << "the program gives:\n"
        << shown(output_lines(run.output));
  }
}

TEST(Documents, ManualPageOptionsAreWhatTheyDo) {
  const std::vector<std::string> lines = section(read_document("doc/kestrum.1.in"), "OPTIONS");
  bool any_option = false;
  bool usage_error = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == ".TP" && i + 1 < lines.size()) {
      // The tag line names the option's forms; the text up to the next paragraph says what
      // comes of it.
      std::vector<std::string> forms;
      const std::string tag = unescaped(lines[i + 1]);
      for (const std::string& word : words(tag)) {
        if (word.size() > 1 && word[0] == '-') forms.push_back(word);
      }
      std::string body;
      std::optional<std::string> shown_line;
      for (std::size_t j = i + 2; j < lines.size() && lines[j] != ".TP" && lines[j] != ".PP"; ++j) {
        body += unescaped(lines[j]) + " ";
        if (lines[j].rfind(".BR \"kestrum ", 0) == 0) shown_line = quoted_of(lines[j]);
      }
      const int status = status_in(body);
      ASSERT_NE(status, -1) << body;
      ASSERT_FALSE(forms.empty()) << tag;
      any_option = true;
      for (const std::string& form : forms)
        expect_command({form}, "standard output", shown_line, status);
    }
    if (line.rfind(".BR \"kestrum: ", 0) == 0) {
      // The usage error, with the argument its line quotes.
      usage_error = true;
      const std::string error_line = *quoted_of(line);
      const auto argument = after(error_line, "argument '", '\'');
      ASSERT_TRUE(argument) << error_line;
      std::string rest;
      for (std::size_t j = i; j < lines.size() && lines[j] != ".PP"; ++j)
        rest += lines[j] + " ";
      const int status = status_in(rest);
      ASSERT_NE(status, -1) << rest;
      expect_command({*argument}, "standard error", error_line, status);
    }
  }
  EXPECT_TRUE(any_option) << "no option found in OPTIONS";
  EXPECT_TRUE(usage_error) << "no usage error found in OPTIONS";
}

TEST(Documents, ManualPageErrorLineHasTheFormShown) {
  std::optional<std::string> form;
  for (const std::string& line : section(read_document("doc/kestrum.1.in"), "EXIT STATUS")) {
    if (line.find("Runtime error") != std::string::npos) form = quoted_of(line);
  }
  ASSERT_TRUE(form) << "no error line in EXIT STATUS";
  const PlainRun run = run_without_terminal(kProgram, "abc\n");
  ASSERT_TRUE(run.exit.ended);
  EXPECT_EQ(run.exit.status, 106);
  const std::vector<std::string> last = last_lines(run.output, 1);
  ASSERT_EQ(last.size(), 1u);
  // X stands for any upper-case hexadecimal digit.
  const std::string& line = last.front();
  bool matches = line.size() == form->size();
  for (std::size_t i = 0; matches && i < line.size(); ++i) {
    matches = (*form)[i] == 'X' ? std::isxdigit(static_cast<unsigned char>(line[i])) != 0 &&
                                      std::islower(static_cast<unsigned char>(line[i])) == 0
                                : (*form)[i] == line[i];
  }
  EXPECT_TRUE(matches) << line << " against " << *form;
}

}  // namespace
}  // namespace kestrum::testing
