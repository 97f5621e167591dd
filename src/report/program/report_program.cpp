#include "report/program/report_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "report/figures/keywords.h"
#include "report/figures/list_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"
#include "report/program/corpus_pass.h"
#include "report/program/corpus_views.h"
#include "report/render/keyword_table.h"
#include "report/render/report_content.h"
#include "report/render/report_page.h"
#include "report/render/word_table.h"
#include "report/render/workbook_table.h"
#include "report/selection/list_selection.h"
#include "wrdfrq_version.h"

namespace wrdfrq::report {

namespace {

constexpr const char* kProgram = kProgramName;

constexpr const char* kUsage =
    "usage: wrdfrq-report [--words-only] [--compare REFERENCE] [--text BASE] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --kwic WORD [--context N] [--sort position|left|right] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --ngrams N [--min-count K] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --collocates WORD [--span L:R] [--min-count K] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --help | --version\n"
    "Reads the word list wrdfrq.txt (in the current directory, in DIRECTORY, or the file LIST),\n"
    "prints a summary and writes beside the list the page wrdfrq-report.html and the whole\n"
    "list as wrdfrq-report.tsv, each table also as a workbook for spreadsheets (.xlsx); with\n"
    "the run's words.dbf beside the list, also each word's dispersion through the text.\n"
    "  --words-only          leave out the words made only of punctuation, symbols, spaces\n"
    "                        and control characters\n"
    "  --compare REFERENCE   compare with a reference list (a directory holding wrdfrq.txt,\n"
    "                        or a list file): keywords in the summary, on the page and in\n"
    "                        wrdfrq-report-keywords.tsv (and .xlsx)\n"
    "  --text BASE           the run's base-name table BASE.dbf, when several are beside the list\n"
    "  --kwic WORD           every occurrence of WORD in its context (wrdfrq-report-kwic.tsv);\n"
    "                        --context N tokens each side (5), --sort by position, left or right\n"
    "  --ngrams N            the runs of N tokens (2 to 5) within a line counted at least K times\n"
    "                        (--min-count, 2) (wrdfrq-report-ngrams-N.tsv)\n"
    "  --collocates WORD     the words within --span L:R tokens (5:5) of WORD, counted at least K\n"
    "                        times (--min-count, 3), with MI, t-score, log-Dice and G2\n"
    "                        (wrdfrq-report-collocates.tsv)\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

// The list as the report shows it: its encoding, what is set apart, its
// figures.
ReportedList prepare_list(FrequencyList& list, const std::string& name, bool words_only) {
  ReportedList reported;
  reported.list = &list;
  reported.name = name;
  reported.encoding = choose_encoding(list);
  reported.selection = select_words(list, reported.encoding, words_only);
  reported.figures = compute_figures(list.ranked_counts(), list.wide_count_entries().size());
  return reported;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

namespace {

bool read_number(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(text);
  return true;
}

// The checks that need every option: modes and what goes with them.
std::string check_together(const ReportOptions& options, const std::vector<std::string>& given) {
  auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  if (options.mode != ReportMode::plain && options.reference) return "--compare goes with the plain report only";
  if ((has("--context") || has("--sort")) && options.mode != ReportMode::kwic)
    return std::string(has("--context") ? "--context" : "--sort") + " goes with --kwic only";
  if (has("--span") && options.mode != ReportMode::collocates) return "--span goes with --collocates only";
  if (has("--min-count") && options.mode != ReportMode::ngrams && options.mode != ReportMode::collocates)
    return "--min-count goes with --ngrams or --collocates only";
  return {};
}

}  // namespace

OptionReading read_options(const std::vector<std::string>& arguments) {
  OptionReading reading;
  ReportOptions& options = reading.options;
  std::vector<std::string> given;
  bool only_operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!only_operands && argument.size() > 1 && argument[0] == '-') {
      // An option with a value: "--name VALUE" or "--name=VALUE".
      std::string value;
      auto valued = [&](const char* name) {
        const std::size_t length = std::strlen(name);
        if (argument == name) {
          if (i + 1 == arguments.size()) return false;
          value = arguments[++i];
          return true;
        }
        if (argument.compare(0, length, name) == 0 && argument.size() > length && argument[length] == '=') {
          value = argument.substr(length + 1);
          return true;
        }
        return false;
      };
      auto needs_value = [&](const char* name) {
        const std::size_t length = std::strlen(name);
        return argument == name || (argument.compare(0, length, name) == 0 && argument[length] == '=');
      };
      auto once = [&](const char* name) -> std::string {
        if (std::find(given.begin(), given.end(), name) != given.end()) return std::string(name) + " is given twice";
        given.push_back(name);
        return {};
      };
      auto mode = [&](ReportMode wanted) -> std::string {
        if (options.mode != ReportMode::plain) return "one of --kwic, --ngrams and --collocates at most";
        options.mode = wanted;
        return {};
      };
      std::string error;
      if (argument == "--") {
        only_operands = true;
      } else if (argument == "--help" || argument == "-h") {
        options.help = true;
      } else if (argument == "--version") {
        options.version = true;
      } else if (argument == "--words-only") {
        options.words_only = true;
      } else if (needs_value("--compare")) {
        if (options.reference) return {options, "--compare is given twice"};
        if (!valued("--compare") || value.empty()) return {options, "--compare needs a REFERENCE"};
        options.reference = value;
      } else if (needs_value("--text")) {
        if (!(error = once("--text")).empty()) return {options, error};
        if (!valued("--text") || value.empty()) return {options, "--text needs a BASE name"};
        options.text_base = value;
      } else if (needs_value("--kwic") || needs_value("--collocates")) {
        const bool kwic = needs_value("--kwic");
        const char* name = kwic ? "--kwic" : "--collocates";
        if (!(error = mode(kwic ? ReportMode::kwic : ReportMode::collocates)).empty()) return {options, error};
        if (!valued(name) || value.empty()) return {options, std::string(name) + " needs a WORD"};
        options.node = value;
      } else if (needs_value("--ngrams")) {
        if (!(error = mode(ReportMode::ngrams)).empty()) return {options, error};
        std::uint64_t n = 0;
        if (!valued("--ngrams") || !read_number(value, n) || n < 2 || n > 5)
          return {options, "--ngrams needs N from 2 to 5"};
        options.ngram_length = static_cast<std::size_t>(n);
      } else if (needs_value("--context")) {
        if (!(error = once("--context")).empty()) return {options, error};
        std::uint64_t n = 0;
        if (!valued("--context") || !read_number(value, n) || n > 1000)
          return {options, "--context needs a number of tokens from 0 to 1000"};
        options.context = static_cast<std::size_t>(n);
      } else if (needs_value("--sort")) {
        if (!(error = once("--sort")).empty()) return {options, error};
        if (!valued("--sort")) return {options, "--sort needs position, left or right"};
        if (value == "position") options.order = KwicOrder::position;
        else if (value == "left") options.order = KwicOrder::left;
        else if (value == "right") options.order = KwicOrder::right;
        else return {options, "--sort needs position, left or right"};
      } else if (needs_value("--min-count")) {
        if (!(error = once("--min-count")).empty()) return {options, error};
        std::uint64_t k = 0;
        if (!valued("--min-count") || !read_number(value, k) || k < 1)
          return {options, "--min-count needs a count of 1 or more"};
        options.min_count = k;
      } else if (needs_value("--span")) {
        if (!(error = once("--span")).empty()) return {options, error};
        const std::size_t colon = valued("--span") ? value.find(':') : std::string::npos;
        std::uint64_t left = 0, right = 0;
        if (colon == std::string::npos || !read_number(value.substr(0, colon), left) ||
            !read_number(value.substr(colon + 1), right) || left > 1000 || right > 1000 || left + right == 0)
          return {options, "--span needs L:R, tokens left and right of the word (0 to 1000, not both 0)"};
        options.span_left = static_cast<std::size_t>(left);
        options.span_right = static_cast<std::size_t>(right);
      } else {
        return {options, "unknown option \"" + argument + "\""};
      }
    } else if (options.list) {
      return {options, "one list at most"};
    } else {
      options.list = argument;
    }
  }
  reading.error = check_together(options, given);
  return reading;
}

std::string list_path(const std::optional<std::string>& argument) {
  if (!argument) return kListName;
  if (is_directory(*argument)) {
    std::string directory = *argument;
    if (directory.back() != '/') directory += '/';
    return directory + kListName;
  }
  return *argument;
}

std::string beside(const std::string& list, const std::string& name) {
  std::size_t slash = list.rfind('/');
  return slash == std::string::npos ? name : list.substr(0, slash + 1) + name;
}

namespace {

// The state of one run, filled in by the steps in order; the content points
// into the lists and the comparison, so it stays where it was made.
struct ReportRun {
  std::string list_file, reference_file;
  ListReading list;
  std::optional<ListReading> reference;
  std::optional<KeywordComparison> keywords;
  std::unique_ptr<CorpusFigures> corpus;  // the words table beside the list, when it is the list's
  ReportContent content;
};

// The list, and the reference with --compare; false (said on `err`) when
// one cannot be read.
bool read_lists(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  run.list_file = list_path(options.list);
  run.list = read_frequency_list(run.list_file);
  if (!run.list.ok()) {
    err << kProgram << ": " << describe_list_error(run.list.error, run.list_file) << "\n";
    return false;
  }
  if (!options.reference) return true;
  run.reference_file = list_path(options.reference);
  run.reference = read_frequency_list(run.reference_file);
  if (!run.reference->ok()) {
    err << kProgram << ": the reference: " << describe_list_error(run.reference->error, run.reference_file)
        << "\n";
    return false;
  }
  return true;
}

// The words table beside the list: dispersion, and the true counts of the
// words the list shows as "******" (before the list's figures). A table
// that is not the list's is said on `err`, and the report goes on without.
void read_corpus(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  CorpusRequest request;
  request.directory = beside(run.list_file, "");
  request.base_name = options.text_base;
  request.encoding = choose_encoding(run.list.list);
  request.words_only = options.words_only;
  CorpusReading corpus = read_corpus_figures(run.list.list, request);
  if (!corpus.problem.empty())
    err << kProgram << ": " << corpus.problem << "; the report goes on without dispersion\n";
  run.corpus = std::move(corpus.figures);
}

// Each list's encoding, selection and figures, and the keywords of the two;
// false (said on `err`) when the lists cannot be compared.
bool gather_content(bool words_only, ReportRun& run, std::ostream& err) {
  ReportContent& content = run.content;
  content.here = prepare_list(run.list.list, run.list_file, words_only);
  content.corpus = run.corpus.get();
  if (!run.reference) return true;
  content.reference = prepare_list(run.reference->list, run.reference_file, words_only);
  std::string error;
  run.keywords = KeywordComparison::compare({*content.here.list, content.here.encoding},
                                            {*content.reference->list, content.reference->encoding}, error);
  if (!run.keywords) {
    err << kProgram << ": cannot compare \"" << run.list_file << "\" with \"" << run.reference_file
        << "\": " << error << "\n";
    return false;
  }
  content.keywords = &*run.keywords;
  return true;
}

// The summary on standard output, the warnings of an unsegmented text on
// standard error.
void print_summary(const ReportContent& content, std::ostream& out, std::ostream& err) {
  for (const auto& [name, value] : report_summary_lines(content, Digits::plain)) out << name << ": " << value << "\n";
  for (const auto& [name, value] : keyword_summary_lines(content)) out << name << ": " << value << "\n";
  out.flush();
  for (const ReportedList* reported : {&content.here, content.reference ? &*content.reference : nullptr})
    if (reported != nullptr && looks_unsegmented(*reported))
      err << kProgram << ": " << unsegmented_message(*reported) << "\n";
}

// The page and the tables beside the list, all replaced together; the exit
// status.
int write_files(const ReportRun& run, OutputHost& host, std::ostream& out, std::ostream& err) {
  const ReportContent& content = run.content;
  const std::string page_path = beside(run.list_file, kPageName);
  const std::string table_path = beside(run.list_file, kWordTableName);
  const std::string keyword_path = beside(run.list_file, kKeywordTableName);
  OutputSet files(host);
  if (OutputFile* page = files.begin(page_path, "the page")) page->append(render_page(content));
  if (TableSink* table = files.begin_table(table_path, "the word table", word_table_layout(content.corpus))) {
    WordDecoder words(content.here.encoding);
    write_word_table(*table, *content.here.list, content.here.figures.tokens, words, content.corpus);
  }
  if (run.keywords) {
    if (TableSink* table = files.begin_table(keyword_path, "the keyword table", kKeywordTable))
      write_keyword_table(*table, *run.keywords);
  } else {
    files.remove_table_at_commit(keyword_path, "the keyword table of an earlier run");
  }
  if (std::optional<OutputFailure> failure = files.commit()) {
    err << kProgram << ": cannot write " << failure->what << " \"" << failure->path << "\": " << failure->why()
        << "; no file was replaced\n";
    return kExitNotWritten;
  }
  out << "page: " << page_path << "\n";
  out << "word table: " << table_path << "\n";
  out << "word workbook: " << workbook_name(table_path) << "\n";
  if (run.keywords) {
    out << "keyword table: " << keyword_path << "\n";
    out << "keyword workbook: " << workbook_name(keyword_path) << "\n";
  }
  return kExitDone;
}

}  // namespace

int run_report(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               OutputHost& host) {
  const OptionReading reading = read_options(arguments);
  if (!reading.error.empty()) {
    err << kProgram << ": " << reading.error << "\n" << kUsage;
    return kExitBadInput;
  }
  const ReportOptions& options = reading.options;
  if (options.help) {
    out << kUsage;
    return kExitDone;
  }
  if (options.version) {
    out << kProgram << " " << kVersion << "\n";
    return kExitDone;
  }
  ReportRun run;
  if (!read_lists(options, run, err)) return kExitBadInput;
  if (options.mode != ReportMode::plain) return run_view(options, run.list_file, run.list.list, out, err, host);
  read_corpus(options, run, err);
  if (!gather_content(options.words_only, run, err)) return kExitBadInput;
  print_summary(run.content, out, err);
  return write_files(run, host, out, err);
}

}  // namespace wrdfrq::report
