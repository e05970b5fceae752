// hpglprep: prepares a plot for the hpgl module.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.h"
#include "hpglprep_options.h"
#include "prepare.h"

#ifndef HPGLPREP_VERSION
#define HPGLPREP_VERSION "unknown"
#endif

namespace {

int fail(int status, const std::string &message)
{
  std::fprintf(stderr, "hpglprep: %s\n", message.c_str());
  return status;
}

// A plain file is read in place; anything else (the standard input, a pipe)
// is first copied into a temporary file, since it is read twice.
bool readable_copy(const std::string &input, prep::TempFile &spool, std::string &path, std::string &error)
{
  struct stat st;
  if (input != "-" && stat(input.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    path = input;
    return true;
  }
  std::FILE *in = stdin;
  if (input != "-") {
    in = std::fopen(input.c_str(), "rb");
    if (!in) {
      error = "cannot read " + input + ": " + std::strerror(errno);
      return false;
    }
  }
  const bool ok = spool.create("hpglprep", error) && prep::copy_stream(in, spool.path(), error);
  // Closed whether or not the copy worked. Standard input was not opened here and stays open.
  if (in != stdin)
    std::fclose(in);
  path = spool.path();
  return ok;
}

}  // namespace

int main(int argc, char **argv)
{
  hpglprep::Args args;
  std::string error;
  if (!hpglprep::parse_args(argc, argv, args, error))
    return fail(2, error + " (see hpglprep --help)");
  if (args.help) {
    std::fputs(hpglprep::usage(), stdout);
    // The text may still sit in the buffer, so a failed write can show only at the flush; the exit
    // status is taken from there.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (args.version) {
    std::printf("hpglprep %s\n", HPGLPREP_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  prep::TempFile spool;
  std::string input;
  if (!readable_copy(args.input, spool, input, error))
    return fail(1, error);
  const std::string name = args.input == "-" ? "standard input" : args.input;

  prep::WholeFile file;
  std::FILE *out = stdout;
  if (!args.output.empty()) {
    // An input that can't be read has already ended the run, before the output is opened.
    if (!file.open(args.output, error))
      return fail(1, error);
    out = file.stream();
  }
  prep::Report report;
  if (!prep::prepare(input, out, args.options, report, error)) {
    // After a copy, an error may begin with the temporary file's path, which means nothing to the
    // user. That prefix gives way to the name: a message of the path and ": bad" becomes "standard
    // input: bad". A plain file read in place keeps its message as it is.
    if (input != args.input && error.compare(0, input.size(), input) == 0)
      error = name + error.substr(input.size());
    return fail(1, error);
  }
  // A failed prepare() has returned above without a commit. The report comes after the commit, so
  // no summary is printed for an output that could not be finished.
  if (!args.output.empty() && !file.commit(error))
    return fail(1, error);
  // Standard output may be carrying the plot, so the report goes to standard error.
  if (args.full_report)
    std::fputs(report.full().c_str(), stderr);
  else
    std::fprintf(stderr, "hpglprep: %s: %s\n", name.c_str(), report.summary().c_str());
  return 0;
}
