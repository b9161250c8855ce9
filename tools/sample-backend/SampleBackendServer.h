// The sample backend's connection handling under the HTTP library's request handling: one
// thread watches the listening socket and every idle connection, and a pool of workers answers
// the requests that have arrived. A connection reaches a worker only once its whole request
// head has: an idle kept-alive connection, or a client that sends its head a byte at a time,
// holds no worker, so a crowd of them never keeps anyone else waiting. A new connection's whole
// first head must arrive within `firstRequest` of its accept, a kept-alive one's next head
// within `keepAliveIdle` of the last answer; past that the connection is closed.
//
//   ConnectionServer server;                 // handlers as on any httplib::Server
//   server.Get(".*", handler);
//   int port = server.Bind("127.0.0.1", 0);  // -1 and errno on failure
//   std::thread loop([&] { server.Run(); });
//   ...
//   server.Stop();                           // answers what is in progress, then Run returns
//   loop.join();
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

class ConnectionServer : public httplib::Server {
public:
    struct Limits {
        int backlog = 4096;                             // the kernel caps it at net.core.somaxconn
        std::chrono::milliseconds firstRequest{5000};   // the first request's whole head
        std::chrono::milliseconds keepAliveIdle{5000};  // a next request's whole head
        std::chrono::milliseconds read{5000}, write{5000};  // each wait inside a request
        std::size_t requestsPerConnection = 100;
        std::size_t minWorkers = 8, maxWorkers = 64;
    };

    ConnectionServer();
    explicit ConnectionServer(Limits limits);
    ~ConnectionServer() override;

    // Binds host:port (0: a free port) and listens; the port, or -1 with errno set.
    int Bind(const std::string& host, int port);
    // Accepts and answers until Stop(); call it once, on a thread of its own.
    void Run();
    // True from Bind until Run has ended.
    bool Listening() const { return listening; }
    // From any thread: stops accepting, closes idle connections, lets requests in progress
    // finish and makes Run return.
    void Stop();

    // The socket of the request the calling thread is answering, or -1.
    static int CurrentSocket();
    // Ends the calling thread's connection once its current answer is out (after a request
    // whose framing cannot be trusted, nothing that follows on the connection can be).
    static void CloseAfterAnswer();

    // Called on the worker after each request, answered or not; set before Bind.
    std::function<void()> afterRequest;

private:
    struct Connection;
    void Work();
    void Dispatch(Connection* connection);
    void Answer(Connection& connection);
    void Wake();

    Limits limits;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> listening{false};
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<Connection*> work;       // connections with a request to answer
    std::vector<Connection*> returned;  // answered, back to the watching thread
    std::vector<std::thread> workers;
    std::size_t idleWorkers = 0;
    bool workersQuit = false;
};
