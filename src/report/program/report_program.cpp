/*
 * Turns a command line into a report on one or more word lists: options are read and checked,
 * lists loaded, figures and an optional keyword comparison computed, a summary printed and the
 * output files replaced together. The steps share one ReportRun, so their order matters. True
 * counts from the words tables go into the lists first, because selection, figures and comparison
 * work on the counts as they stand when they run. A failing step says why on the error stream and
 * returns false, which run_report turns into an exit status. The concordance, n-gram and collocate
 * modes leave this path as soon as the list is read.
 */
#include "report/program/report_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "report/figures/keywords.h"
#include "report/figures/list_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/list_encoding.h"
#include "report/lists/list_formats.h"
#include "report/lists/text_corpus.h"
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

// Goes to standard output for --help and to standard error after an option error. The defaults and
// ranges told here are plain text, so a change to a limit in read_view_option or value_name must
// be made here too.
constexpr const char* kUsage =
    "usage: wrdfrq-report [--words-only] [--encoding NAME]\n"
    "                     [--compare REFERENCE [--ref-encoding NAME] [--min-count K] [--alpha A]]\n"
    "                     [--text BASE] [DIRECTORY | LIST]...\n"
    "       wrdfrq-report --kwic WORD [--context N] [--sort position|left|right] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --ngrams N [--min-count K] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --collocates WORD [--span L:R] [--min-count K] [OPTIONS] [DIRECTORY | LIST]\n"
    "       wrdfrq-report --help | --version\n"
    "Reads the word list wrdfrq.txt (in the current directory, in DIRECTORY, or the file LIST),\n"
    "prints a summary and writes beside the list the page wrdfrq-report.html and the whole\n"
    "list as wrdfrq-report.tsv, each table also as a workbook for spreadsheets (.xlsx); with\n"
    "the run's words.dbf beside the list, also each word's dispersion through the text.\n"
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
ReportedList prepare_list(FrequencyList& list, const std::string& format, const ListEncoding& encoding,
                          const std::string& name, bool words_only) {
  // Keeps a pointer to `list`, not a copy, so the list must outlive the result. Call it after any
  // recount: a count corrected later would not reach the figures.
  ReportedList reported;
  reported.list = &list;
  reported.name = name;
  reported.format = format;
  reported.encoding = encoding.shown;
  reported.encoding_name = encoding.name;
  // Uses the encoding stored just above, so that assignment has to come first.
  reported.selection = select_words(list, reported.encoding, words_only);
  reported.figures = compute_figures(list.ranked_counts(), list.wide_count_entries().size());
  return reported;
}

// A whole number of plain digits.
bool read_count_value(const std::string& text, std::uint64_t& value) {
  // Eighteen digits at most keep the value below 10^18, well inside 64 bits, so stoull cannot
  // throw for range. Signs, spaces and the empty text are refused; "007" reads as 7. `value` is
  // untouched on failure.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(text);
  return true;
}

// A number above 0 and at most 1, in plain decimal digits.
bool read_alpha_value(const std::string& text, double& value) {
  // Letting through digits and points alone keeps out what strtod would otherwise take: signs,
  // exponents, hexadecimal, "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The end check catches what the character check lets by: "0.5.1" stops at the second point, and
  // "." converts nothing. Of the numbers, "0" and "1.5" fail the range. `value` may already be
  // overwritten when this returns false, so the caller must give up then.
  return end == text.c_str() + text.size() && value > 0 && value <= 1;
}

// stat follows links, so a link to a directory counts as one. A path that does not exist gives
// false and is then treated as a list file, whose reading reports the error.
bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The options that take a value: the name, or null.
const char* valued_option(const std::string& argument) {
  // The name must end the argument or be followed by "=", so "--textual" is not taken for
  // "--text". The pointer returned is to a string literal and stays valid for the whole run, which
  // lets read_options keep it while it moves on to the next argument.
  for (const char* name : {"--compare", "--min-count", "--alpha", "--encoding", "--ref-encoding", "--text", "--kwic",
                           "--collocates", "--ngrams", "--context", "--sort", "--span"}) {
    const std::size_t length = std::strlen(name);
    if (argument.compare(0, length, name) == 0 && (argument.size() == length || argument[length] == '='))
      return name;
  }
  return nullptr;
}

// What an option needs, said when its value is missing (and, for the
// views' options, when it is wrong).
std::string value_name(const char* option) {
  const std::string name = option;
  if (name == "--compare") return "a REFERENCE";
  if (name == "--encoding" || name == "--ref-encoding") return "a NAME";
  if (name == "--min-count") return "a number K";
  if (name == "--alpha") return "a number A";
  if (name == "--text") return "a BASE name";
  if (name == "--kwic" || name == "--collocates") return "a WORD";
  if (name == "--ngrams") return "N from 2 to 5";
  if (name == "--context") return "a number of tokens from 0 to 1000";
  if (name == "--sort") return "position, left or right";
  // Reached by --span and by any name not tested above, so a new option with a value needs its own
  // line before this one.
  return "L:R, tokens left and right of the word (0 to 1000, not both 0)";
}

// A view's option and its value into `options`; empty, else the error.
std::string read_view_option(const std::string& name, const std::string& value, ReportOptions& options) {
  // Built up front because most branches fail with this same message. A field of `options` is set
  // only once its value has passed the checks.
  const std::string needs = name + " needs " + value_name(name.c_str());
  std::uint64_t n = 0;
  if (name == "--text") {
    if (value.empty()) return needs;
    options.text_base = value;
  } else if (name == "--kwic" || name == "--collocates" || name == "--ngrams") {
    // A mode other than plain means one of the three was read before, so a second is refused, even
    // the same one again. That is why these names need no entry in the caller's `given`.
    if (options.mode != ReportMode::plain) return "one of --kwic, --ngrams and --collocates at most";
    if (name == "--ngrams") {
      if (!read_count_value(value, n) || n < 2 || n > 5) return needs;
      options.ngram_length = static_cast<std::size_t>(n);
      options.mode = ReportMode::ngrams;
    } else {
      if (value.empty()) return needs;
      options.node = value;
      options.mode = name == "--kwic" ? ReportMode::kwic : ReportMode::collocates;
    }
  } else if (name == "--context") {
    if (!read_count_value(value, n) || n > 1000) return needs;
    options.context = static_cast<std::size_t>(n);
  } else if (name == "--sort") {
    if (value == "position")
      options.order = KwicOrder::position;
    else if (value == "left")
      options.order = KwicOrder::left;
    else if (value == "right")
      options.order = KwicOrder::right;
    else
      return needs;
  } else {  // --span
    // "3:4" gives 3 left and 4 right, and "0:2" looks to the right alone. "5:" fails on its empty
    // half, "1:2:3" because the second half "2:3" is not plain digits, and "0:0" because it would
    // leave no tokens to look at.
    const std::size_t colon = value.find(':');
    std::uint64_t left = 0, right = 0;
    if (colon == std::string::npos || !read_count_value(value.substr(0, colon), left) ||
        !read_count_value(value.substr(colon + 1), right) || left > 1000 || right > 1000 || left + right == 0)
      return needs;
    options.span_left = static_cast<std::size_t>(left);
    options.span_right = static_cast<std::size_t>(right);
  }
  return {};
}

// The checks that need every option: modes and what goes with them.
std::string check_together(const ReportOptions& options, const std::vector<std::string>& given) {
  // Called after the last argument, so the order of options does not matter: "--context 3 --kwic
  // WORD" passes like the reverse. The first rule broken gives the message; an empty string means
  // that none was.
  auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  if (options.mode != ReportMode::plain && options.reference) return "--compare goes with the plain report only";
  if (options.mode != ReportMode::plain && !options.more_lists.empty()) return "one list at most";
  if ((has("--context") || has("--sort")) && options.mode != ReportMode::kwic)
    return std::string(has("--context") ? "--context" : "--sort") + " goes with --kwic only";
  if (has("--span") && options.mode != ReportMode::collocates) return "--span goes with --collocates only";
  if (has("--min-count") && options.mode == ReportMode::kwic)
    return "--min-count goes with --compare, --ngrams or --collocates only";
  // With several lists the words tables are read through recount_from_words_table, which passes no
  // base name, so the value would have nowhere to go.
  if (options.text_base && !options.more_lists.empty()) return "--text goes with one list only";
  return {};
}

}  // namespace

// Walks the arguments once, left to right, and stops at the first error, returning the options
// read so far with the message. Callers must look at the error before they use the options.
OptionReading read_options(const std::vector<std::string>& arguments) {
  OptionReading reading;
  ReportOptions& options = reading.options;
  std::vector<std::string> given;  // the options given once at most
  bool only_operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is one character long and so counts as an operand. After "--" everything does,
    // which lets a list whose name begins with a dash be given.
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
          // The next argument is taken as the value whatever it looks like: "--kwic --help"
          // searches for the word "--help". The increment also makes the loop skip it.
          if (++i == arguments.size()) return {options, std::string(name) + " needs " + value_name(name)};
          value = arguments[i];
        } else {
          // Drops the name and the "=" after it; later signs belong to the value, so "--kwic=a=b"
          // gives "a=b". "--text=" gives an empty value, which the branches below refuse.
          value = argument.substr(std::strlen(name) + 1);
        }
        // These are noted by name because a value such as the context width does not tell whether
        // it was given or is the default. The note serves to refuse a repeat here and lets
        // check_together ask which options were present.
        if (std::strcmp(name, "--text") == 0 || std::strcmp(name, "--context") == 0 ||
            std::strcmp(name, "--sort") == 0 || std::strcmp(name, "--min-count") == 0 ||
            std::strcmp(name, "--span") == 0) {
          if (std::find(given.begin(), given.end(), name) != given.end())
            return {options, std::string(name) + " is given twice"};
          given.push_back(name);
        }
        if (std::strcmp(name, "--compare") == 0) {
          if (options.reference) return {options, "--compare is given twice"};
          if (value.empty()) return {options, "--compare needs a REFERENCE"};
          options.reference = value;
        } else if (std::strcmp(name, "--encoding") == 0 || std::strcmp(name, "--ref-encoding") == 0) {
          // A reference to the field that the name selects, so both encoding options share the
          // checks for a repeat and an empty value.
          std::optional<std::string>& encoding =
              std::strcmp(name, "--encoding") == 0 ? options.encoding : options.reference_encoding;
          if (encoding) return {options, std::string(name) + " is given twice"};
          if (value.empty()) return {options, std::string(name) + " needs a NAME"};
          encoding = value;
        } else if (std::strcmp(name, "--min-count") == 0) {
          std::uint64_t count = 0;
          if (!read_count_value(value, count))
            return {options, "--min-count needs a whole number K, not \"" + value + "\""};
          options.min_count = count;
        } else if (std::strcmp(name, "--alpha") == 0) {
          if (!read_alpha_value(value, options.alpha))
            return {options, "--alpha needs a number A above 0 and at most 1, not \"" + value + "\""};
        } else if (std::string error = read_view_option(name, value, options); !error.empty()) {
          return {options, error};
        }
      } else {
        return {options, "unknown option \"" + argument + "\""};
      }
    } else if (options.list) {
      // The first operand goes to `list` and later ones here, in the order given. With no operand
      // `list` stays unset, and list_path falls back to the default name.
      options.more_lists.push_back(argument);
    } else {
      options.list = argument;
    }
  }
  reading.error = check_together(options, given);
  return reading;
}

// With no argument the default name in the current directory; for a directory "texts" or "texts/"
// the default name inside it, with a single slash; anything else is returned unchanged, whether or
// not it exists.
std::string list_path(const std::optional<std::string>& argument) {
  if (!argument) return kListName;
  if (is_directory(*argument)) {
    std::string directory = *argument;
    // back() needs a character to look at: an empty argument does not get here, since stat fails
    // on an empty path.
    if (directory.back() != '/') directory += '/';
    return directory + kListName;
  }
  return *argument;
}

// "a/b/list.txt" with "page" gives "a/b/page"; a list without a slash gives the name alone, so the
// current directory. With an empty name the result is the directory with its slash, or an empty
// string, and the corpus requests below use it that way.
std::string beside(const std::string& list, const std::string& name) {
  std::size_t slash = list.rfind('/');
  return slash == std::string::npos ? name : list.substr(0, slash + 1) + name;
}

namespace {

// The state of one run, filled in by the steps in order; the content points
// into the lists and the comparison, so it stays where it was made.
struct ReportRun {
  // `list_file` also decides where the output goes, since the written paths are made from it with
  // beside().
  std::string list_file, reference_file;
  // Filled when one list is given; with several, `texts` and `combined` are used instead and this
  // keeps its initial state.
  ListReading list;
  std::optional<ListReading> reference;
  ListEncoding list_encoding, reference_encoding;
  // With several texts: each text's list, and the corpus they make, which
  // the report describes (its files go to the current directory).
  std::vector<std::string> text_files;
  std::vector<ListReading> texts;
  std::optional<TextCorpus> combined;
  std::string corpus_name, corpus_format;
  TextsContent texts_content;
  std::unique_ptr<CorpusFigures> corpus;  // the words table beside the list, when it is the list's
  std::optional<KeywordComparison> keywords;
  ReportContent content;
};

// A list and its encoding; false (said on `err`) when either fails.
bool read_one_list(const std::string& file, const std::optional<std::string>& encoding, const char* which,
                   ListReading& reading, ListEncoding& settled, std::ostream& err) {
  // `which` stands before the message, as in "the reference: ", and is empty for the main list.
  // `reading` and `settled` are to be used only after true: the encoding is settled from the list
  // just read.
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

// The "******" words of a list other than the one whose words table gives
// the dispersion (the reference, each of several texts) take their true
// counts from the words table beside it, when it is that list's; otherwise
// they stay left out (and a table that is not the list's is said on `err`).
// How many were recounted.
std::size_t recount_from_words_table(FrequencyList& list, const std::string& file, WordEncoding encoding,
                                     const std::string& which, const char* otherwise, std::ostream& err) {
  // Without "******" words there is nothing to recount, so no table is looked for.
  if (list.wide_count_entries().empty()) return 0;
  CorpusRequest request;
  request.directory = beside(file, "");
  request.encoding = encoding;
  // What is wanted here is the effect on `list`; the dispersion figures go away with the reading,
  // and only the number of recounted words is kept.
  const CorpusReading reading = read_corpus_figures(list, request);
  if (!reading.problem.empty())
    err << kProgram << ": " << which << reading.problem << "; its words counted ****** are " << otherwise << "\n";
  return reading.figures ? reading.figures->recounted() : 0;
}

// Several texts as one corpus: each read and settled, its "******" words
// recounted from its own words table, brought to UTF-8 when all are text,
// then combined; the texts are the parts of each word's dispersion.
bool read_texts(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  run.text_files.push_back(list_path(options.list));
  for (const std::string& more : options.more_lists) run.text_files.push_back(list_path(more));
  std::vector<ListEncoding> encodings(run.text_files.size());
  // Sized once, before the loops, because pointers to these lists are collected further down and
  // growing the vector would leave them dangling.
  run.texts.resize(run.text_files.size());
  bool all_text = true;
  for (std::size_t j = 0; j < run.text_files.size(); ++j) {
    if (!read_one_list(run.text_files[j], options.encoding, "", run.texts[j], encodings[j], err)) return false;
    // Done before the conversion to UTF-8 below, since the table is read with the encoding settled
    // for the list as it came from its file.
    run.texts_content.recounted += recount_from_words_table(run.texts[j].list, run.text_files[j], encodings[j].shown,
                                                            "\"" + run.text_files[j] + "\": ", "left out", err);
    // One text shown as escaped bytes makes this false for the whole corpus. The value is complete
    // only after the last text, which is why the conversion needs a second loop.
    all_text = all_text && encodings[j].shown != WordEncoding::escaped_bytes;
  }
  std::vector<std::string> names, formats;
  std::vector<const FrequencyList*> lists;
  for (std::size_t j = 0; j < run.texts.size(); ++j) {
    // Converting brings the same word from different texts to the same bytes, so that its counts
    // can be summed. When one text is not text in this sense, none is converted.
    if (all_text && encodings[j].shown == WordEncoding::gb18030) {
      std::string error;
      if (!convert_to_utf8(run.texts[j].list, "GB18030", error)) {
        err << kProgram << ": \"" << run.text_files[j] << "\": " << error << "\n";
        return false;
      }
    }
    // Distinct names in order of first appearance: encodings A, B, A are shown as "A, B". The
    // formats are gathered in the same way.
    if (std::find(names.begin(), names.end(), encodings[j].name) == names.end()) names.push_back(encodings[j].name);
    if (std::find(formats.begin(), formats.end(), run.texts[j].format) == formats.end())
      formats.push_back(run.texts[j].format);
    lists.push_back(&run.texts[j].list);
    run.corpus_name += (j ? " + " : "") + run.text_files[j];
  }
  run.combined = TextCorpus::combine(lists);
  auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
  };
  run.corpus_format = joined(formats);
  // When all are text, the combined words are UTF-8 by now, while the name still tells the
  // encodings the files were read in. Otherwise the encoding is chosen afresh from the combined
  // words.
  if (all_text) {
    run.list_encoding = {WordEncoding::utf8, joined(names)};
  } else {
    run.list_encoding.shown = choose_encoding(run.combined->list());
    run.list_encoding.name = encoding_name(run.list_encoding.shown);
  }
  run.list_file = kListName;  // the files go to the current directory
  return true;
}

// The list (or the texts of a corpus), and the reference with --compare;
// false (said on `err`) when one cannot be read.
bool read_lists(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  if (!options.more_lists.empty()) {
    if (!read_texts(options, run, err)) return false;
  } else {
    run.list_file = list_path(options.list);
    if (!read_one_list(run.list_file, options.encoding, "", run.list, run.list_encoding, err)) return false;
  }
  if (!options.reference) return true;
  run.reference_file = list_path(options.reference);
  // Makes the optional hold a reading before it is dereferenced in the call below. From here on, a
  // filled `run.reference` is how later steps know that there is a comparison.
  run.reference.emplace();
  return read_one_list(run.reference_file, options.reference_encoding, "the reference: ", *run.reference,
                       run.reference_encoding, err);
}

// The words table beside the list: dispersion, and the true counts of the
// words the list shows as "******" (before the list's figures). A table
// that is not the list's is said on `err`, and the report goes on without.
void read_words_table(const ReportOptions& options, const ViewLimits& limits, ReportRun& run, std::ostream& err) {
  // For a single list only. The words are read in the list's own encoding and under the same
  // --words-only choice, so that the table is taken on the list's terms.
  CorpusRequest request;
  request.ranges = limits.corpus_ranges;
  request.directory = beside(run.list_file, "");
  request.base_name = options.text_base;
  request.encoding = run.list_encoding.shown;
  request.words_only = options.words_only;
  CorpusReading corpus = read_corpus_figures(run.list.list, request);
  if (!corpus.problem.empty())
    err << kProgram << ": " << corpus.problem << "; the report goes on without dispersion\n";
  // Stays null when no figures came back. gather_content hands that null on, and the report then
  // has no dispersion from a words table.
  run.corpus = std::move(corpus.figures);
}

// The reference's "******" words take their true counts from the words
// table beside it, when it is the reference's, as the list's do.
void recount_reference(ReportRun& run, std::ostream& err) {
  // Must run before gather_content, which computes the reference's figures and tests the keywords
  // from these counts.
  if (!run.reference) return;
  run.content.reference_recounted =
      recount_from_words_table(run.reference->list, run.reference_file, run.reference_encoding.shown,
                               "the reference: ", "left out of the comparison", err);
}

// Each list's encoding, selection and figures, and the keywords of the two;
// false (said on `err`) when the lists cannot be compared.
bool gather_content(const ReportOptions& options, ReportRun& run, std::ostream& err) {
  ReportContent& content = run.content;
  // Either branch fills `content.here`. Several texts are described through `content.texts`, a
  // single list through `content.corpus`, so the two sources of dispersion are not mixed.
  if (run.combined) {
    content.here = prepare_list(run.combined->list(), run.corpus_format, run.list_encoding, run.corpus_name,
                                options.words_only);
    TextsContent& texts = run.texts_content;
    texts.corpus = &*run.combined;
    texts.names = run.text_files;
    // Starts at zero for each text, then adds every word's count in that text: two words counted
    // {3, 0} and {1, 2} make the totals {4, 2}.
    texts.tokens.assign(run.text_files.size(), 0);
    for (const ListEntry& entry : run.combined->list().entries()) {
      const std::span<const std::uint32_t> counts = run.combined->counts_of(entry);
      for (std::size_t j = 0; j < counts.size(); ++j) texts.tokens[j] += counts[j];
    }
    content.texts = &texts;
  } else {
    content.here = prepare_list(run.list.list, run.list.format, run.list_encoding, run.list_file, options.words_only);
    content.corpus = run.corpus.get();
  }
  if (!run.reference) return true;
  content.reference = prepare_list(run.reference->list, run.reference->format, run.reference_encoding,
                                   run.reference_file, options.words_only);
  std::string error;
  KeywordTesting testing;
  // An unset --min-count becomes the default here and not in read_options, because the same field
  // serves the n-grams and collocates, whose defaults are their own.
  testing.minimum_count = options.min_count.value_or(kDefaultMinimumCount);
  testing.alpha = options.alpha;
  run.keywords = KeywordComparison::compare({*content.here.list, content.here.encoding},
                                            {*content.reference->list, content.reference->encoding}, testing,
                                            error);
  if (!run.keywords) {
    err << kProgram << ": cannot compare \"" << run.list_file << "\" with \"" << run.reference_file
        << "\": " << error << "\n";
    return false;
  }
  // Points into the optional in `run`, so `run.keywords` must not be reset or replaced while the
  // content is in use.
  content.keywords = &*run.keywords;
  return true;
}

// The summary on standard output, the warnings of an unsegmented text on
// standard error.
void print_summary(const ReportContent& content, std::ostream& out, std::ostream& err) {
  for (const auto& [name, value] : report_summary_lines(content, Digits::plain)) out << name << ": " << value << "\n";
  for (const auto& [name, value] : keyword_summary_lines(content)) out << name << ": " << value << "\n";
  // Pushes the summary out before the warnings are written, so the two streams keep that order
  // when both go to one terminal.
  out.flush();
  // The reference stands in as a null pointer when there is none, and the loop skips it; one loop
  // thus checks both lists.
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
  // A null result skips the contents and nothing is said at this point; the outcome of the whole
  // set is asked for once, at the commit.
  if (OutputFile* page = files.begin(page_path, "the page")) page->append(render_page(content));
  // The columns are chosen from the same corpus and texts that write_word_table receives below.
  // The two calls must stay in step, or the rows would not fit the heading.
  const WordTableLayout word_layout(word_table_columns(content.corpus, content.texts));
  if (TableSink* table = files.begin_table(table_path, "the word table", word_layout.layout())) {
    WordDecoder words(content.here.encoding);
    write_word_table(*table, *content.here.list, content.here.figures.tokens, words, content.corpus, content.texts);
  }
  if (run.keywords) {
    if (TableSink* table = files.begin_table(keyword_path, "the keyword table", kKeywordTable))
      write_keyword_table(*table, *run.keywords);
  } else {
    // A keyword table left from an earlier comparison would not belong to the new page. Its
    // removal waits for the commit, so a run that fails leaves it with the files it came with.
    files.remove_table_at_commit(keyword_path, "the keyword table of an earlier run");
  }
  if (std::optional<OutputFailure> failure = files.commit()) {
    err << kProgram << ": cannot write " << failure->what << " \"" << failure->path << "\": " << failure->why()
        << "; no file was replaced\n";
    return kExitNotWritten;
  }
  // Printed only after the commit has succeeded, so a path shown here names a file of this run.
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
               OutputHost& host, const ViewLimits& limits) {
  const OptionReading reading = read_options(arguments);
  // Comes before --help and --version, so "--help" together with an unknown option gives the error
  // and exits as bad input.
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
  // Lives until the files are written, as the content handed to the last steps points into it.
  ReportRun run;
  if (!read_lists(options, run, err)) return kExitBadInput;
  // check_together has refused --compare and further lists in these modes, so `run.list` is the
  // one list that was read.
  if (options.mode != ReportMode::plain)
    return run_view(options, run.list_file, run.list.list, out, err, host, limits);
  // With several texts this is skipped: read_texts has already used each text's own table, and the
  // dispersion comes from the texts themselves.
  if (!run.combined) read_words_table(options, limits, run, err);
  recount_reference(run, err);
  if (!gather_content(options, run, err)) return kExitBadInput;
  // The summary comes before the files, so it is shown even when they cannot be written.
  print_summary(run.content, out, err);
  return write_files(run, host, out, err);
}

}  // namespace wrdfrq::report
