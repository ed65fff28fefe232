/*
 * Runs the kov-ovra-sim executable as a child process and checks it from outside. It must print
 * its two listening ports on one line and serve logins and a type 13 request on them. It must exit
 * with status 0 on SIGTERM or SIGINT, and with status 2 and no output line on an unknown option.
 * Program wraps posix_spawn, a pipe on standard output, and signal-and-wait, so the tests see the
 * process only through its output, its sockets and its exit status.
 */
#include "OvraSimTesting.h"

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ovrasimtest;

namespace {

// kov-ovra-sim started from the application folder, its standard output on a pipe.
class Program
{
public:
    // The argv pointers point into args, which lives until the constructor returns; if pipe fails,
    // m_pid stays -1 and started() reports false.
    explicit Program(std::vector<std::string> args)
    {
        args.insert(args.begin(), std::string(KOV_APP_DIR) + "/kov-ovra-sim");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes to the pipe's write end, and its copy of the read end
        // is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Its usage text on errors would only clutter the test's output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that reading gets end of file once the child has
        // exited.
        close(fds[1]);
        m_out = fds[0];
    }
    // A child still running is killed and reaped; after stopWith, m_pid is -1, so nothing is
    // killed twice.
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    bool started() const { return m_pid > 0; }

    // The next line of output, or empty when none came in time.
    std::string readLine(int timeoutMs = 60000)
    {
        // Reads one byte at a time until a newline. A poll timeout, which applies to each byte,
        // returns an empty string; end of output returns what was read so far.
        std::string line;
        while (true) {
            pollfd p = {m_out, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return {};
            char c = 0;
            if (::read(m_out, &c, 1) != 1)
                return line;
            if (c == '\n')
                return line;
            line += c;
        }
    }

    // Sends the signal and returns the exit status, or -1.
    int stopWith(int signal)
    {
        // With signal 0, nothing is delivered, so this just waits for a program expected to exit
        // by itself.
        kill(m_pid, signal);
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A death by signal counts as -1, so 0 means the program exited normally after the stop
        // signal.
        if (done <= 0 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

} // namespace

TEST(OvraSimProgram, ServesUntilAStopSignal)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // Port 0 lets the system choose, and the chosen port is parsed from the first output line.
        Program program({"--port", "0", "--cameras", "2", "--codecs", "1,5", "--width", "64", "--height", "64",
                         "--fps", "10", "--name", "Bench"});
        ASSERT_TRUE(program.started());
        const std::string line = program.readLine();
        const std::string lead = "kov-ovra-sim: listening on 127.0.0.1 ports ";
        ASSERT_EQ(0u, line.rfind(lead, 0)) << line;
        const int port = std::stoi(line.substr(lead.size()));
        // Link 1 listens on the next port.
        EXPECT_NE(std::string::npos, line.find(" and " + std::to_string(port + 1)));

        OvraTestLink link0{uint16_t(port)};
        auto reply = login(link0, 0);
        ASSERT_TRUE(reply);
        // Two cameras give a live mask of 0x3.
        EXPECT_EQ(0x3u, OvraTestLink::u32(reply->payload, 8));
        EXPECT_EQ("Bench", OvraTestLink::text(reply->payload, 36, 30));
        link0.send(13, OvraTestLink::le32(0x2));
        auto frame = link0.readType(14);
        ASSERT_TRUE(frame);
        EXPECT_EQ(1, frame->payload[14]);

        // Exit status 0 and the client's connection being closed show that the signal ended
        // serving.
        EXPECT_EQ(0, program.stopWith(signal));
        EXPECT_TRUE(link0.waitClosed());
    }
}

TEST(OvraSimProgram, RefusesBadOptions)
{
    // "--codec vp8" is expected to be refused: no output line and exit status 2.
    Program program({"--codec", "vp8"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ("", program.readLine());
    EXPECT_EQ(2, program.stopWith(0));
}
