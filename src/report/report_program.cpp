/*
 * Carries a run from its arguments to the exit code: the two paths are settled, the list is read,
 * the figures are printed and the page is written last. Bad usage or an unreadable list ends the
 * run before the page file is opened, so an earlier page stays as it was. A failed page write
 * comes after the summary is out.
 */
#include "report/report_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/frequency_list.h"
#include "report/list_figures.h"
#include "report/report_page.h"

namespace wrdfrq::report {

namespace {

constexpr const char* kProgram = "wrdfrq-report";

constexpr const char* kUsage =
    "usage: wrdfrq-report [DIRECTORY | LIST]\n"
    "Reads the word list wrdfrq.txt (in the current directory, in DIRECTORY, or the file LIST),\n"
    "prints a summary and writes wrdfrq-report.html beside the list.\n";

// False also when stat fails, so a path that does not exist is taken for a list file.
bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The slash stays with the directory: "data/list.txt" gives "data/" plus `name`; without a slash,
// `name` alone is relative to the current directory.
std::string beside(const std::string& file, const std::string& name) {
  std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

}  // namespace

ReportPaths resolve_paths(const std::optional<std::string>& argument) {
  if (!argument) return {kListName, kPageName};
  if (is_directory(*argument)) {
    std::string directory = *argument;
    // back() needs a non-empty string: stat fails on an empty path, so an empty argument does not
    // get here.
    if (directory.back() != '/') directory += '/';
    return {directory + kListName, directory + kPageName};
  }
  return {*argument, beside(*argument, kPageName)};
}

int write_whole_file(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < content.size()) {
    ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, and trying again might never end, so it counts as EIO.
    if (wrote <= 0) {
      error = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // close can report a late write error; an error met earlier is kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

int run_report(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return kExitDone;
  }
  if (arguments.size() > 1) {
    err << kUsage;
    return kExitBadInput;
  }
  const ReportPaths paths =
      resolve_paths(arguments.empty() ? std::nullopt : std::optional<std::string>(arguments[0]));

  ListReading reading = read_frequency_list(paths.list);
  if (!reading.ok()) {
    err << kProgram << ": " << describe_list_error(reading.error, paths.list) << "\n";
    return kExitBadInput;
  }
  const FrequencyList& list = reading.list;
  const ListFigures figures =
      compute_figures(list.ranked_counts(), list.wide_count_entries().size());

  for (const auto& [name, value] : summary_lines(figures)) out << name << ": " << value << "\n";
  out.flush();

  // The page is rendered in full before the call opens and empties the file.
  if (int error = write_whole_file(paths.page, render_page(list, figures, paths.list)); error != 0) {
    err << kProgram << ": cannot write the page \"" << paths.page << "\": " << std::strerror(error)
        << "\n";
    return kExitPageNotWritten;
  }
  out << "page: " << paths.page << "\n";
  return kExitDone;
}

}  // namespace wrdfrq::report
