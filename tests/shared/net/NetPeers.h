#pragma once
// Real servers on loopback for the network tests: peer processes started on free ports
// and stopped with the test, and a scripted in-process peer for byte-exact exchanges.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace netpeers {

// A port nobody listens on right now.
int FreePort();
// The program's full path, searched in PATH and the system folders; empty when missing.
std::string FindProgram(const std::string& name);
// The Debian python3 (which has python3-aiosmtpd), else the first python3 on PATH.
std::string Python();

class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts argv (output to logFile) and waits until 127.0.0.1:port accepts. Empty on
    // success, else why not (with the log's tail).
    std::string Start(const std::vector<std::string>& argv, int port, const std::string& logFile);
    void Stop();
    int Port() const { return m_nPort; }

private:
    pid_t m_pid = -1;
    int m_nPort = 0;
};

// The python origin server (tests/fixtures/net/http_peer.py), started once per test
// program and stopped at its exit. Its port, or 0 with the reason in error.
int SharedOrigin(std::string& error);

// Accepts one connection on a free loopback port and runs the script on it in a thread.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(std::function<void(int fd)> script);
    ~ScriptedPeer();
    int Port() const { return m_nPort; }
    void Join();

private:
    int m_listen = -1;
    int m_nPort = 0;
    std::thread m_thread;
};

// Helpers for scripts: exact reads and whole writes on a blocking descriptor.
std::string ReadExactly(int fd, size_t count);
std::string ReadUntil(int fd, const std::string& terminator);
void WriteAll(int fd, const std::string& bytes);
std::string Bytes(std::initializer_list<int> values);

} // namespace netpeers
