/*
 * Starts the simulator as a child process with posix_spawn and pipes its standard output back,
 * then reads the child's first output line to learn its port. The constructor blocks until that
 * line arrives, the output ends or a wait runs out. The destructor terminates and reaps the child
 * and closes the pipe.
 */
#include "SimProgram.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

SimProgram::SimProgram(const std::string& appDir, int cameras, int width, int height, int frameRate)
{
    // argv below points into these strings, so args must stay alive until the spawn; &arg[0]
    // yields the mutable char* that posix_spawn takes.
    std::vector<std::string> args = {appDir + "/kov-ovra-sim", "--port", "0", "--cameras", std::to_string(cameras),
                                     "--width", std::to_string(width), "--height", std::to_string(height),
                                     "--fps", std::to_string(frameRate), "--inputs", "0", "--outputs", "0",
                                     "--audio", "0"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    int out[2];
    // If the pipe fails, the object keeps pid -1 and port 0, so port() reports that nothing
    // started.
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end and the read end is closed, so
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end; a read then sees end of file once the child exits instead of
    // waiting on this copy.
    close(out[1]);
    m_output = out[0];
    // "kov-ovra-sim: listening on 127.0.0.1 ports P and P+1" once the clips
    // are encoded.
    const std::string line = readLine();
    // For "ports 40000 and 40001", at + 6 points at "40000", and atoi stops at the space, giving
    // 40000; without "ports " the port stays 0.
    const size_t at = line.find("ports ");
    if (at != std::string::npos)
        m_port = quint16(std::atoi(line.c_str() + at + 6));
}

SimProgram::~SimProgram()
{
    if (m_pid > 0) {
        // SIGTERM, then waitpid, so the ended child is reaped before the pipe closes.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        close(m_output);
}

std::string SimProgram::readLine()
{
    std::string line;
    char c = 0;
    pollfd ready = {m_output, POLLIN, 0};
    // Each character waits up to 300 s. The loop stops at the newline, which is not kept, or at a
    // timeout, end of file or error, returning what it has read so far.
    while (poll(&ready, 1, 300000) > 0 && ::read(m_output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}
