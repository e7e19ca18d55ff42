/*
 * Launches child programs for tests and gathers their exit status and output. Both ways of running
 * go through spawn, which sends standard output and error to files. run_program feeds input from a
 * file and waits at once. start_program returns while the child runs, so a test can poll it with
 * output_so_far and still_running. Such a process needs one finish_qarn at the end, which ends its
 * input, reaps it and deletes its output files.
 */
#include "qarn_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qarn::test {

// mkdtemp replaces the X's inside pattern itself, so path is taken only afterwards.
TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qarn-app-test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The name may contain directories, as in "work/.keep". The temporary stream closes at the end of
// its statement, so the text is on file before the path is returned.
std::string TempDir::write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = std::filesystem::path(path) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// The output files live beside, not inside, the program's working directory.
struct OutputFiles {
    // Declared first because the initializers below use its path.
    TempDir dir;
    std::string out = dir.path + "/stdout";
    std::string err = dir.path + "/stderr";
};

// The player's directories of the program: its home is its working directory unless
// `env` ("NAME=value", or "NAME" to unset) says otherwise, so no test reads the
// configuration of whoever runs it.
void set_environment(const std::string& dir, const std::vector<std::string>& env) {
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    // Applied after the defaults, so an entry can override them.
    for (const std::string& e : env) {
        // Only the first '=' splits: "A=b=c" sets A to "b=c".
        size_t equals = e.find('=');
        if (equals == std::string::npos)
            unsetenv(e.c_str());
        else
            setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
    }
}

// Forks and execs a program with standard input from `input_fd`; the files receive
// the standard output and error.
pid_t spawn(const std::string& binary, const std::string& name,
            const std::vector<std::string>& args, const std::string& dir, int input_fd,
            const std::string& out, const std::string& err,
            const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv_text{name};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers refer into argv_text, so they are collected only once it has stopped growing.
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid != 0) return pid;
    // From here on only the child runs. It leaves by _exit, which skips the exit handlers and
    // stdio buffers inherited from the test.
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    set_environment(dir, env);
    dup2(input_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    close(out_fd);
    close(err_fd);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// A child killed by signal 9 yields 137.
int wait_status(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

RunResult run_qarn(const std::vector<std::string>& args, const std::string& dir,
                   const std::string& input, const std::vector<std::string>& env) {
    return run_program(QARN_BINARY, "qarn", args, dir, input, env);
}

RunResult run_program(const std::string& binary, const std::string& name,
                      const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input, const std::vector<std::string>& env) {
    OutputFiles files;
    std::string input_path = files.dir.write("stdin", input);
    int input_fd = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    pid_t pid = spawn(binary, name, args, dir, input_fd, files.out, files.err, env);
    close(input_fd);
    RunResult result;
    // Waiting comes before reading, so the files hold the complete output.
    result.status = wait_status(pid);
    result.out = read_file(files.out);
    result.err = read_file(files.err);
    return result;
}

QarnProcess start_qarn(const std::vector<std::string>& args, const std::string& dir) {
    return start_program(QARN_BINARY, "qarn", args, dir);
}

QarnProcess start_program(const std::string& binary, const std::string& name,
                          const std::vector<std::string>& args, const std::string& dir) {
    static int serial = 0;
    QarnProcess p;
    std::string base = std::filesystem::temp_directory_path().string() + "/qarn-app-test-" +
                       std::to_string(getpid()) + "-" + std::to_string(serial++);
    p.out_path = base + ".out";
    p.err_path = base + ".err";
    int fds[2];
    // Close-on-exec drops the child's copy of the writing end; holding it, the child would never
    // see its input end.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    p.pid = spawn(binary, name, args, dir, fds[0], p.out_path, p.err_path);
    close(fds[0]);
    p.input_fd = fds[1];
    return p;
}

std::string output_so_far(const QarnProcess& p) {
    return read_file(p.out_path);
}

bool still_running(const QarnProcess& p) {
    // WNOWAIT leaves an ended child unreaped, so finish_qarn can still collect its status. With
    // WNOHANG, si_pid stays 0 while the child runs.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

RunResult finish_qarn(QarnProcess& p, const std::string& input) {
    if (!input.empty() && write(p.input_fd, input.data(), input.size()) < 0)
        throw std::runtime_error("write to qarn failed");
    // Must precede the wait: a program reading to the end of its input would otherwise never
    // finish.
    close(p.input_fd);
    p.input_fd = -1;
    RunResult result;
    result.status = wait_status(p.pid);
    result.out = read_file(p.out_path);
    result.err = read_file(p.err_path);
    std::remove(p.out_path.c_str());
    std::remove(p.err_path.c_str());
    return result;
}

} // namespace qarn::test
