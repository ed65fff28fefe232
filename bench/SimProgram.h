#pragma once

#include <QtGlobal>

#include <string>
#include <sys/types.h>

// kov-ovra-sim from the application folder, serving `cameras` H.264 cameras
// of one size and rate, run as a program of its own so that its work is not
// counted; it ends with this object.
class SimProgram
{
    Q_DISABLE_COPY(SimProgram)

public:
    SimProgram(const std::string& appDir, int cameras, int width, int height, int frameRate);
    ~SimProgram();

    // 0 when the program did not start.
    quint16 port() const { return m_port; }

private:
    std::string readLine();

    pid_t m_pid = -1;
    int m_output = -1;
    quint16 m_port = 0;
};
