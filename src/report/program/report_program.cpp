#include "report/program/report_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "report/figures/keywords.h"
#include "report/figures/dispersion.h"
#include "report/figures/list_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/list_encoding.h"
#include "report/lists/list_formats.h"
#include "report/lists/text_corpus.h"
#include "report/lists/word_display.h"
#include "report/render/keyword_table.h"
#include "report/render/report_content.h"
#include "report/render/report_page.h"
#include "report/render/word_table.h"
#include "report/render/workbook_table.h"
#include "report/selection/list_selection.h"
#include "wrdfrq_version.h"

namespace wrdfrq::report {

namespace {

constexpr const char* kProgram = "wrdfrq-report";

constexpr const char* kUsage =
    "usage: wrdfrq-report [--words-only] [--encoding NAME]\n"
    "                     [--compare REFERENCE [--ref-encoding NAME] [--min-count K] [--alpha A]]\n"
    "                     [DIRECTORY | LIST]...\n"
    "       wrdfrq-report --help | --version\n"
    "Reads the word list wrdfrq.txt (in the current directory, in DIRECTORY, or the file LIST),\n"
    "prints a summary and writes beside the list the page wrdfrq-report.html and the whole\n"
    "list as wrdfrq-report.tsv, each table also as a workbook for spreadsheets (.xlsx).\n"
    "Several lists are described as one corpus (their counts summed, each word's range and\n"
    "dispersion over them), its files written in the current directory.\n"
    "  --words-only          leave out the words made only of punctuation, symbols, spaces\n"
    "                        and control characters\n"
    "  --compare REFERENCE   compare with a reference list (a directory holding wrdfrq.txt,\n"
    "                        or a list file): keywords in the summary, on the page and in\n"
    "                        wrdfrq-report-keywords.tsv (and .xlsx)\n"
    "  --encoding NAME       read the list in the encoding NAME (any name iconv knows)\n"
    "  --ref-encoding NAME   read the reference in the encoding NAME\n"
    "  --min-count K         test only the words whose two counts sum to K or more\n"
    "                        (default 3)\n"
    "  --alpha A             a keyword is significant when p < A / m, m the words tested\n"
    "                        (Bonferroni; default 0.05)\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

// The list as the report shows it: its encoding, what is set apart, its
// figures.
ReportedList prepare_list(FrequencyList& list, const std::string& format, const ListEncoding& encoding,
                          const std::string& name, bool words_only) {
  ReportedList reported;
  reported.list = &list;
  reported.name = name;
  reported.format = format;
  reported.encoding = encoding.shown;
  reported.encoding_name = encoding.name;
  reported.selection = select_words(list, reported.encoding, words_only);
  reported.figures = compute_figures(list.ranked_counts(), list.wide_count_entries().size());
  return reported;
}

// A whole number of plain digits.
bool read_count_value(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(text);
  return true;
}

// A number above 0 and at most 1, in plain decimal digits.
bool read_alpha_value(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && value > 0 && value <= 1;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The options that take a value: the name, or null.
const char* valued_option(const std::string& argument) {
  for (const char* name : {"--compare", "--min-count", "--alpha", "--encoding", "--ref-encoding"}) {
    const std::size_t length = std::strlen(name);
    if (argument.compare(0, length, name) == 0 && (argument.size() == length || argument[length] == '='))
      return name;
  }
  return nullptr;
}

std::string value_name(const char* option) {
  if (std::strcmp(option, "--compare") == 0) return "a REFERENCE";
  if (std::strcmp(option, "--encoding") == 0 || std::strcmp(option, "--ref-encoding") == 0) return "a NAME";
  return std::strcmp(option, "--min-count") == 0 ? "a number K" : "a number A";
}

}  // namespace

OptionReading read_options(const std::vector<std::string>& arguments) {
  OptionReading reading;
  ReportOptions& options = reading.options;
  bool only_operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!only_operands && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        only_operands = true;
      } else if (argument == "--help" || argument == "-h") {
        options.help = true;
      } else if (argument == "--version") {
        options.version = true;
      } else if (argument == "--words-only") {
        options.words_only = true;
      } else if (const char* name = valued_option(argument)) {
        // "--name VALUE" or "--name=VALUE".
        std::string value;
        if (argument == name) {
          if (++i == arguments.size()) return {options, std::string(name) + " needs " + value_name(name)};
          value = arguments[i];
        } else {
          value = argument.substr(std::strlen(name) + 1);
        }
        if (std::strcmp(name, "--compare") == 0) {
          if (options.reference) return {options, "--compare is given twice"};
          if (value.empty()) return {options, "--compare needs a REFERENCE"};
          options.reference = value;
        } else if (std::strcmp(name, "--encoding") == 0 || std::strcmp(name, "--ref-encoding") == 0) {
          std::optional<std::string>& encoding =
              std::strcmp(name, "--encoding") == 0 ? options.encoding : options.reference_encoding;
          if (encoding) return {options, std::string(name) + " is given twice"};
          if (value.empty()) return {options, std::string(name) + " needs a NAME"};
          encoding = value;
        } else if (std::strcmp(name, "--min-count") == 0) {
          if (!read_count_value(value, options.min_count))
            return {options, "--min-count needs a whole number K, not \"" + value + "\""};
        } else if (!read_alpha_value(value, options.alpha)) {
          return {options, "--alpha needs a number A above 0 and at most 1, not \"" + value + "\""};
        }
      } else {
        return {options, "unknown option \"" + argument + "\""};
      }
    } else if (options.list) {
      options.more_lists.push_back(argument);
    } else {
      options.list = argument;
    }
  }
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
  ListEncoding list_encoding, reference_encoding;
  // With several texts: each text's list, and the corpus they make, which
  // the report describes (its files go to the current directory).
  std::vector<std::string> text_files;
  std::vector<ListReading> texts;
  std::optional<TextCorpus> corpus;
  std::string corpus_name, corpus_format;
  CorpusContent corpus_content;
  std::optional<KeywordComparison> keywords;
  ReportContent content;
};

// A list and its encoding; false (said on `err`) when either fails.
bool read_one_list(const std::string& file, const std::optional<std::string>& encoding, const char* which,
                   ListReading& reading, ListEncoding& settled, std::ostream& err) {
  reading = read_any_list(file);
  if (!reading.ok()) {
    err << kProgram << ": " << which << describe_list_error(reading.error, file) << "\n";
    return false;
  }
  std::string error;
  if (!settle_encoding(reading.list, encoding, settled, error)) {
    err << kProgram << ": " << which << "\"" << file << "\": " << error << "\n";
    return false;
  }
  return true;
}

// Several texts as one corpus: each read and settled, brought to UTF-8 when
// all are text, then combined.
bool read_corpus(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  run.text_files.push_back(list_path(options.list));
  for (const std::string& more : options.more_lists) run.text_files.push_back(list_path(more));
  std::vector<ListEncoding> encodings(run.text_files.size());
  run.texts.resize(run.text_files.size());
  bool all_text = true;
  for (std::size_t j = 0; j < run.text_files.size(); ++j) {
    if (!read_one_list(run.text_files[j], options.encoding, "", run.texts[j], encodings[j], err)) return false;
    all_text = all_text && encodings[j].shown != WordEncoding::escaped_bytes;
  }
  std::vector<std::string> names, formats;
  std::vector<const FrequencyList*> lists;
  for (std::size_t j = 0; j < run.texts.size(); ++j) {
    if (all_text && encodings[j].shown == WordEncoding::gb18030) {
      std::string error;
      if (!convert_to_utf8(run.texts[j].list, "GB18030", error)) {
        err << kProgram << ": \"" << run.text_files[j] << "\": " << error << "\n";
        return false;
      }
    }
    if (std::find(names.begin(), names.end(), encodings[j].name) == names.end()) names.push_back(encodings[j].name);
    if (std::find(formats.begin(), formats.end(), run.texts[j].format) == formats.end())
      formats.push_back(run.texts[j].format);
    lists.push_back(&run.texts[j].list);
    run.corpus_name += (j ? " + " : "") + run.text_files[j];
  }
  run.corpus = TextCorpus::combine(lists);
  auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
  };
  run.corpus_format = joined(formats);
  if (all_text) {
    run.list_encoding = {WordEncoding::utf8, joined(names)};
  } else {
    run.list_encoding.shown = choose_encoding(run.corpus->list());
    run.list_encoding.name = encoding_name(run.list_encoding.shown);
  }
  run.list_file = kListName;  // the files go to the current directory
  return true;
}

// The list (or the texts of a corpus), and the reference with --compare;
// false (said on `err`) when one cannot be read.
bool read_lists(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  if (!options.more_lists.empty()) {
    if (!read_corpus(options, run, err)) return false;
  } else {
    run.list_file = list_path(options.list);
    if (!read_one_list(run.list_file, options.encoding, "", run.list, run.list_encoding, err)) return false;
  }
  if (!options.reference) return true;
  run.reference_file = list_path(options.reference);
  run.reference.emplace();
  return read_one_list(run.reference_file, options.reference_encoding, "the reference: ", *run.reference,
                       run.reference_encoding, err);
}

// Each list's encoding, selection and figures, and the keywords of the two;
// false (said on `err`) when the lists cannot be compared.
bool gather_content(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  ReportContent& content = run.content;
  if (run.corpus) {
    content.here = prepare_list(run.corpus->list(), run.corpus_format, run.list_encoding, run.corpus_name,
                                options.words_only);
    CorpusContent& texts = run.corpus_content;
    texts.corpus = &*run.corpus;
    texts.names = run.text_files;
    texts.tokens.assign(run.text_files.size(), 0);
    for (const ListEntry& entry : run.corpus->list().entries()) {
      const std::span<const std::uint32_t> counts = run.corpus->counts_of(entry);
      for (std::size_t j = 0; j < counts.size(); ++j) texts.tokens[j] += counts[j];
    }
    texts.shares = text_shares(texts.tokens);
    content.corpus = &texts;
  } else {
    content.here = prepare_list(run.list.list, run.list.format, run.list_encoding, run.list_file, options.words_only);
  }
  if (!run.reference) return true;
  content.reference = prepare_list(run.reference->list, run.reference->format, run.reference_encoding,
                                   run.reference_file, options.words_only);
  std::string error;
  KeywordTesting testing;
  testing.minimum_count = options.min_count;
  testing.alpha = options.alpha;
  run.keywords = KeywordComparison::compare({*content.here.list, content.here.encoding},
                                            {*content.reference->list, content.reference->encoding}, testing,
                                            error);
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
  const WordTableLayout word_layout(content.corpus != nullptr ? kCorpusColumns : "");
  if (TableSink* table = files.begin_table(table_path, "the word table", word_layout.layout())) {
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
  if (!read_lists(options, run, err) || !gather_content(options, run, err)) return kExitBadInput;
  print_summary(run.content, out, err);
  return write_files(run, host, out, err);
}

}  // namespace wrdfrq::report
