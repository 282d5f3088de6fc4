#pragma once
// The TCP socket under every network client. Once connected it is non-blocking, and every
// send and receive waits for one network event with a time-out, so a dead peer never holds
// the calling (user-interface) thread longer than that. It counts the bytes it moved and
// keeps the text of its latest failure for the caller to show. Owned by its client.

#include <string>

struct sockaddr;

class CHiSocket
{
public:
    // Network events as the clients test them.
    static constexpr long FdRead = 1;
    static constexpr long FdWrite = 2;
    static constexpr long FdClose = 32;

    CHiSocket();
    virtual ~CHiSocket();
    CHiSocket(const CHiSocket&) = delete;
    CHiSocket& operator=(const CHiSocket&) = delete;

    // 1 when a fresh (unconnected) socket exists; a socket still open is closed first.
    int Create();
    // Resolves the host (a dotted address needs no lookup) and connects; 1 or 0.
    virtual int Connect(const char* host, int port);
    // Connects to a resolved address, bounded by the time-out and the abort event; 1 or 0.
    int ConnectAddr(const sockaddr* address, int length);
    void Close();

    // Byte counts, -1 on failure (socket closed, error text set), -2 when a send timed out.
    int Send(const char* buffer, int length);
    int SendData(const char* buffer, int length);
    int SendBlock(const char* buffer, int length);
    int Recv(char* buffer, int length);
    int RecvBlock(char* buffer, int length);
    int ReadRequest(char* buffer, int length);
    int CheckConnected();
    // Exactly length bytes (length returned) or 0 after a silence longer than the time-out.
    int ReadPacket(char* buffer, int length);

    void SetErrorText(const std::string& text) { m_strLastError = text; }
    const std::string& GetLastErrorText() const { return m_strLastError; }
    // Ends the current or next wait of this socket; safe from another thread.
    void Abort();

    // Bounds every later wait of this socket (connect, send, receive) by one moment, so a
    // peer that keeps sending a byte now and then cannot hold the caller past it. A
    // non-positive count clears it. Close leaves it as it is.
    void SetDeadline(int milliseconds);
    bool IsDeadlinePassed() const;
    // A wait since the last SetDeadline ended because the deadline came.
    bool WasCutByDeadline() const { return m_bCutByDeadline; }

    bool IsOpen() const { return m_hSocket >= 0; }
    int IsConnected() const { return m_bConnected; }
    long GetLastNetworkEvents() const { return m_lNetworkEvents; }

    int m_nTimeout = 90000; // milliseconds, every single wait
    int m_nBytesSent = 0;
    int m_nBytesRecv = 0;
    int m_bTrace = 0;

protected:
    enum class Wait { Event, Timeout, Failed, Aborted };

    // timeoutMs, shortened to what is left before the deadline.
    int WaitBudget(int timeoutMs) const;
    // Waits for a network event (and, when asked, the abort event) at most timeoutMs.
    Wait WaitNetworkEvent(int timeoutMs, bool withAbort);
    // The events of the latest wait as FdRead/FdWrite/FdClose; 0 ok, -1 failure.
    int EnumNetworkEvents(long& mask);
    bool IsAbortSignalled() const;
    // Bytes that have arrived and are not read yet.
    int PendingBytes() const;
    // recv/send of one piece; the errno-based code goes to the thread's last error.
    int RawRecv(char* buffer, int length, int& err);

    int m_hSocket = -1;
    std::string m_strLastError;
    long m_lNetworkEvents = 0;
    int m_hAbortEvent = -1;
    int m_bConnected = 0;
    // Set when a send could not go on; a writable socket is only an event after that.
    bool m_bWriteWanted = false;
    short m_nLastRevents = 0;
    long long m_llDeadline = 0; // steady-clock milliseconds; 0 none
    bool m_bCutByDeadline = false;
};
