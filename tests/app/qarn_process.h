// Running the built qarn binary from tests: in a working directory of the test's
// choice, with standard input from a string or from a pipe the test writes to, and
// standard output and error captured separately.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qarn::test {

// A scratch directory, removed with everything in it at the end of its scope.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes a file below the directory and returns its path.
    std::string write(const std::string& name, const std::string& text) const;
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1; // the exit status, or 128 + the signal that ended the program
};

// Runs qarn with argv[0] "qarn" and the given arguments in `dir`; standard input is
// `input`, then its end. HOME is `dir` and XDG_CONFIG_HOME and XDG_DATA_HOME are unset
// unless `env` sets them: each entry is "NAME=value", or "NAME" to unset it.
RunResult run_qarn(const std::vector<std::string>& args, const std::string& dir,
                   const std::string& input = "", const std::vector<std::string>& env = {});
// The same for another program of the project: the file `binary`, argv[0] `name`.
RunResult run_program(const std::string& binary, const std::string& name,
                      const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input = "", const std::vector<std::string>& env = {});

// A qarn process whose standard input is a pipe held open by the test; its HOME is
// `dir` as for run_qarn.
struct QarnProcess {
    pid_t pid = -1;
    int input_fd = -1; // the writing end of the pipe
    std::string out_path, err_path;
};

QarnProcess start_qarn(const std::vector<std::string>& args, const std::string& dir);
// The same for another program of the project, as for run_program.
QarnProcess start_program(const std::string& binary, const std::string& name,
                          const std::vector<std::string>& args, const std::string& dir);
// What the process has written to standard output so far.
std::string output_so_far(const QarnProcess& p);
// True while the process has not ended.
bool still_running(const QarnProcess& p);
// Closes the pipe after writing `input`, waits for the end and collects the output.
RunResult finish_qarn(QarnProcess& p, const std::string& input);

std::string read_file(const std::string& path);

} // namespace qarn::test
